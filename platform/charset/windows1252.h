#pragma once
// Windows-1252, the 8-bit character set of the hotel's tables, byte by byte to Unicode code
// points and back.

namespace charset {

// The code point of a byte. The five bytes the set leaves unassigned (81, 8D, 8F, 90, 9D
// hexadecimal) map to the control code points of the same value, as Windows maps them.
char32_t FromWindows1252(unsigned char byte);

// The byte of a code point, or '?' for a character the set cannot hold.
char ToWindows1252(char32_t code_point);

}  // namespace charset
