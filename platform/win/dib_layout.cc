/*
 * Finds where a DIB's info header, colour table and pixel rows lie in a block of memory. It
 * rejects any block whose fields are out of range, or whose rows would run past its end.
 */
#include "platform/win/dib_layout.h"

#include <cstdlib>
#include <cstring>

namespace win {
namespace {

// Copies the bytes rather than casting the pointer, so a field can be read at any alignment.
uint32_t Read32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
uint16_t Read16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

}  // namespace

std::optional<DibLayout> ReadDibLayout(const uint8_t* dib, size_t size) {
  if (!dib || size < 40 || Read32(dib) < 40) return std::nullopt;
  DibLayout d;
  d.width = static_cast<int32_t>(Read32(dib + 4));
  d.height = static_cast<int32_t>(Read32(dib + 8));
  d.bits = Read16(dib + 14);
  uint32_t compression = Read32(dib + 16);
  d.colours = Read32(dib + 32);
  if (d.width <= 0 || d.height == 0 || d.width > 30000 || std::abs(d.height) > 30000) {
    return std::nullopt;
  }
  if (compression != 0 && compression != 3) return std::nullopt;
  if (d.bits != 1 && d.bits != 4 && d.bits != 8 && d.bits != 24 && d.bits != 32) {
    return std::nullopt;
  }
  if (d.colours == 0 && d.bits <= 8) d.colours = 1u << d.bits;
  d.header = Read32(dib) + (compression == 3 ? 12 : 0);
  d.pixels = d.header + 4ull * (d.bits <= 8 ? d.colours : 0);
  // Each row is padded to whole 32-bit words. For example, 10 pixels of 24 bits take 240 bits,
  // which round up to 256 bits, so the stride is 32 bytes.
  d.stride = ((static_cast<size_t>(d.bits) * d.width + 31) / 32) * 4;
  d.rows = std::abs(d.height);
  if (d.pixels + d.stride * d.rows > size) return std::nullopt;
  return d;
}

}  // namespace win
