#include "platform/charset/utf8.h"

#include "platform/charset/windows1252.h"

namespace charset {
namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point that starts at `at`, which moves past it; none for an invalid sequence.
std::optional<char32_t> DecodeOne(std::string_view bytes, size_t& at) {
  const unsigned char lead = static_cast<unsigned char>(bytes[at]);
  size_t length;
  char32_t code_point;
  char32_t smallest;  // below this the same code point has a shorter form
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {  // C0 and C1 could only start over-long forms
    length = 2, code_point = lead & 0x1F, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code_point = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {  // F5 and above could only go past U+10FFFF
    length = 4, code_point = lead & 0x07, smallest = 0x10000;
  } else {
    return std::nullopt;
  }
  if (bytes.size() - at < length) return std::nullopt;
  for (size_t i = 1; i < length; ++i) {
    const unsigned char byte = static_cast<unsigned char>(bytes[at + i]);
    if (!IsContinuation(byte)) return std::nullopt;
    code_point = (code_point << 6) | (byte & 0x3F);
  }
  if (code_point < smallest || code_point > 0x10FFFF) return std::nullopt;
  if (code_point >= 0xD800 && code_point <= 0xDFFF) return std::nullopt;  // surrogates
  at += length;
  return code_point;
}

}  // namespace

std::optional<std::string> Utf8ToWindows1252(std::string_view utf8) {
  std::string bytes;
  bytes.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    const std::optional<char32_t> code_point = DecodeOne(utf8, at);
    if (!code_point) return std::nullopt;
    bytes.push_back(ToWindows1252(*code_point));
  }
  return bytes;
}

}  // namespace charset
