#pragma once
// Conversions between the program's byte texts and the UTF-16 texts of the Windows API's W
// functions. Paths are UTF-8; names that end up in table texts are Windows-1252. Neither depends
// on the station's ANSI code page.

#include <string>
#include <string_view>

namespace wintext {

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);
// Characters Windows-1252 has no byte for become '?'.
std::string Cp1252FromWide(std::wstring_view text);

// The system's description of a Windows error code, in UTF-8, without the trailing line end;
// "Windows error N" when the system has none.
std::string ErrorText(unsigned long code);

}  // namespace wintext
