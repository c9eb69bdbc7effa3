#pragma once
// Windows only: the conversions between our byte strings and the W functions' UTF-16, made
// explicitly, so that nothing depends on the station's ANSI code page.

#include <string>

namespace folders {

// A path for the W functions. Paths are bytes; they are read as UTF-8, and a path that is not
// valid UTF-8 is read as Windows-1252 (the suite's character set), byte for byte.
std::wstring WidePath(const std::string& path);
// A name the system returned, as UTF-8 bytes.
std::string NarrowName(const std::wstring& name);
// The system's text for an error code of GetLastError(), as UTF-8, with the code itself.
std::string SystemErrorText(unsigned long code);

}  // namespace folders
