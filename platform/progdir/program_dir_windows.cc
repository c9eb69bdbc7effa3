// The executable, user and computer on Windows. The directory is UTF-8 like every path of the
// program; the names go into table texts, so they are Windows-1252.
#include <windows.h>

#include <string>

#include "platform/progdir/program_dir.h"
#include "platform/progdir/program_dir_os.h"
#include "platform/folders/windows_text.h"

namespace progdir {
namespace {

// Characters Windows-1252 has no byte for become '?'.
std::string Cp1252FromWide(const std::wstring& text) {
  const int size = static_cast<int>(text.size());
  const int length =
      ::WideCharToMultiByte(1252, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(length), '\0');
  ::WideCharToMultiByte(1252, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

}  // namespace

std::string ExecutableDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return ".";
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);  // cut short: a longer path than MAX_PATH
  }
  const size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? "." : folders::NarrowName(path.substr(0, separator));
}

std::string UserName() {
  wchar_t name[257] = {};
  DWORD size = 257;
  return ::GetUserNameW(name, &size) ? Cp1252FromWide(name) : "";
}

std::string ComputerName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  return ::GetComputerNameW(name, &size) ? Cp1252FromWide(name) : "";
}

}  // namespace progdir
