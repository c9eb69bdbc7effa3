/*
 * Converts between the program's byte strings and the UTF-16 of the W functions, calling each
 * Windows converter twice: once with no output to learn the length, then to fill a string of that
 * length. WidePath tries strict UTF-8 first and falls back to code page 1252, NarrowName always
 * produces UTF-8, and SystemErrorText fetches the system's message, trims it and passes it through
 * NarrowName.
 */
#include <windows.h>

#include "platform/folders/windows_text.h"

namespace folders {
namespace {

constexpr UINT kWindows1252 = 1252;

// The first call, with no output buffer, returns only the needed length; n <= 0 means the bytes
// failed under the given flags (such as invalid UTF-8 with MB_ERR_INVALID_CHARS), and the empty
// result tells the caller so.
std::wstring Widen(UINT code_page, DWORD flags, const std::string& bytes) {
  int n = ::MultiByteToWideChar(code_page, flags, bytes.data(), static_cast<int>(bytes.size()),
                                nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(code_page, flags, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                        n);
  return wide;
}

}  // namespace

std::wstring WidePath(const std::string& path) {
  if (path.empty()) return {};
  std::wstring wide = Widen(CP_UTF8, MB_ERR_INVALID_CHARS, path);
  // An empty result from the strict UTF-8 pass means the bytes were not valid UTF-8, since empty
  // paths were already returned; the 1252 pass runs without MB_ERR_INVALID_CHARS, so it does not
  // reject bytes.
  return wide.empty() ? Widen(kWindows1252, 0, path) : wide;
}

std::string NarrowName(const std::wstring& name) {
  if (name.empty()) return {};
  int n = ::WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0,
                                nullptr, nullptr);
  if (n <= 0) return {};
  std::string bytes(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), bytes.data(), n,
                        nullptr, nullptr);
  return bytes;
}

std::string SystemErrorText(unsigned long code) {
  wchar_t* text = nullptr;
  DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // When FormatMessageW fails it returns 0 and leaves `text` null, so `message` is empty and the
  // fallback text below is used.
  std::wstring message(text != nullptr ? text : L"", n);
  if (text != nullptr) ::LocalFree(text);
  // Trailing line breaks, spaces and the final period are stripped so the code can follow
  // directly, giving "<text> (error 5)".
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ' || message.back() == L'.')) {
    message.pop_back();
  }
  std::string out = NarrowName(message);
  return (out.empty() ? "system error" : out) + " (error " + std::to_string(code) + ")";
}

}  // namespace folders
