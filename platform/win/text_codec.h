#pragma once
// Resource texts kept in UTF-8, as bytes of the program's 8-bit character set (Windows-1252).

#include <string>
#include <string_view>

namespace win {

// Characters that the set lacks become '?'; bytes that are not valid UTF-8 are kept as they are.
std::string Utf8ToAnsi(std::string_view utf8);

}  // namespace win
