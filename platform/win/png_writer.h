#pragma once
// Pictures of windows as PNG files without an image library: 8-bit RGB, compressed with
// deflate's fixed codes, repeats of the pixel before taken as matches (window pictures are
// mostly areas of one colour).

#include <string>
#include <string_view>

namespace win {

// The bytes of a PNG file holding `width` x `height` pixels given as rows top-down, three bytes
// (red, green, blue) a pixel, no padding; "" when the sizes and the pixels do not agree.
std::string EncodePng(int width, int height, std::string_view rgb_rows);

}  // namespace win
