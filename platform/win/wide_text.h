#pragma once
// The Win32 edge: bytes in the program's 8-bit character set (Windows-1252) to the UTF-16 text
// of the W functions and back, whatever the station's ANSI code page is. Characters that the set
// lacks become '?'.

#include <string>
#include <string_view>

namespace win {

std::wstring Widen(std::string_view bytes);
std::string Narrow(std::wstring_view text);

}  // namespace win
