/*
 * Converts UTF-8 to Windows-1252 bytes, falling back to the unchanged input.
 */
#include "platform/win/text_codec.h"

#include "platform/charset/utf8.h"

namespace win {

std::string Utf8ToAnsi(std::string_view utf8) {
  return charset::Utf8ToWindows1252(utf8).value_or(std::string(utf8));
}

}  // namespace win
