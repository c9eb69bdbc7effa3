#pragma once
// Strict UTF-8: the shortest form of each code point, no surrogates, nothing above U+10FFFF,
// no sequence cut short.

#include <optional>
#include <string>
#include <string_view>

namespace charset {

// `utf8` in Windows-1252, a character the set cannot hold as '?'; none when `utf8` is not valid
// UTF-8.
std::optional<std::string> Utf8ToWindows1252(std::string_view utf8);

}  // namespace charset
