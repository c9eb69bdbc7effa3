// Appending on Windows: a write handle moved to the end (FlushFileBuffers wants write access, more
// than a handle for appending only has), and FlushFileBuffers, which also puts the file's size and,
// for a new file, its folder entry on the disk.
#include <windows.h>

#include "platform/folders/windows_text.h"
#include "platform/os/files.h"

namespace os {
namespace {

std::string Reason(const char* call) {
  return std::string(call) + ": " + folders::SystemErrorText(::GetLastError());
}

std::string WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD piece = bytes.size() > MAXDWORD ? MAXDWORD : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), piece, &written, nullptr)) return Reason("WriteFile");
    bytes.remove_prefix(written);
  }
  return "";
}

}  // namespace

std::string AppendDurably(const std::string& path, std::string_view bytes) {
  const HANDLE file = ::CreateFileW(folders::WidePath(path).c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Reason("CreateFile");
  const LARGE_INTEGER no_move{};
  std::string why = ::SetFilePointerEx(file, no_move, nullptr, FILE_END)
                        ? WriteAll(file, bytes)
                        : Reason("SetFilePointerEx");
  if (why.empty() && !::FlushFileBuffers(file)) why = Reason("FlushFileBuffers");
  ::CloseHandle(file);
  return why;
}

}  // namespace os
