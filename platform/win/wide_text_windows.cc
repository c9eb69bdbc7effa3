#include "platform/charset/windows1252.h"
#include "platform/win/wide_text.h"

namespace win {

std::wstring Widen(std::string_view bytes) {
  std::wstring text;
  text.reserve(bytes.size());
  // Every character of the set lies in the basic plane: one UTF-16 unit each.
  for (unsigned char byte : bytes)
    text.push_back(static_cast<wchar_t>(charset::FromWindows1252(byte)));
  return text;
}

std::string Narrow(std::wstring_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t unit = static_cast<char16_t>(text[i]);
    // A surrogate pair is one character outside the set: one '?'.
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size()) ++i;
    bytes.push_back(charset::ToWindows1252(unit));
  }
  return bytes;
}

}  // namespace win
