#include "platform/charset/windows1252.h"

#include <array>
#include <cstddef>

namespace charset {
namespace {

// Bytes 80 to 9F differ from Latin-1; 0 marks the five unassigned ones.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

constexpr unsigned char kFirstHighControl = 0x80;
constexpr unsigned char kFirstLatin1 = 0xA0;

}  // namespace

char32_t FromWindows1252(unsigned char byte) {
  if (byte < kFirstHighControl || byte >= kFirstLatin1) return byte;
  const char32_t mapped = kHighControls[byte - kFirstHighControl];
  return mapped ? mapped : byte;
}

char ToWindows1252(char32_t code_point) {
  if (code_point < kFirstHighControl || (code_point >= kFirstLatin1 && code_point <= 0xFF)) {
    return static_cast<char>(code_point);
  }
  for (size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == code_point) return static_cast<char>(kFirstHighControl + i);
  }
  // Of the control code points 80 to 9F only those of the unassigned bytes come back; the
  // others would turn into the printable characters those bytes hold.
  if (code_point < kFirstLatin1 && !kHighControls[code_point - kFirstHighControl]) {
    return static_cast<char>(code_point);
  }
  return '?';
}

}  // namespace charset
