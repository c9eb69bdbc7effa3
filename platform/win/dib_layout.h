#pragma once
// Where the parts of a device-independent bitmap lie (info header, colour table, pixel rows),
// checked against the block's size.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace win {

struct DibLayout {
  int32_t width = 0;
  int32_t height = 0;    // positive: rows stored bottom-up
  uint16_t bits = 0;     // 1, 4, 8, 24 or 32
  uint32_t colours = 0;  // entries of the colour table
  size_t header = 0;     // bytes before the colour table
  size_t pixels = 0;     // offset of the first pixel row
  size_t stride = 0;     // bytes per row
  int rows = 0;
};

// Nothing for a block that is not an uncompressed (or bit-field) DIB of sane size, or that is
// shorter than its header says.
std::optional<DibLayout> ReadDibLayout(const uint8_t* dib, size_t size);

}  // namespace win
