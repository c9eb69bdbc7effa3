// Folder entries on Windows. MoveFileExW with write-through replaces a name and returns once the
// change is on disk, so there is no folder to flush afterwards. Renaming an open file needs the
// opener to have allowed it (FILE_SHARE_DELETE).
#include <windows.h>

#include "platform/folders/file_names.h"
#include "platform/folders/windows_text.h"

namespace folders {
namespace {

std::string Reason(const char* call) {
  return std::string(call) + ": " + SystemErrorText(::GetLastError());
}

}  // namespace

std::string MakeFolder(const std::string& path) {
  if (::CreateDirectoryW(WidePath(path).c_str(), nullptr) ||
      ::GetLastError() == ERROR_ALREADY_EXISTS) {
    return "";
  }
  return Reason("CreateDirectory");
}

std::string RemoveFolder(const std::string& path) {
  if (::RemoveDirectoryW(WidePath(path).c_str()) || ::GetLastError() == ERROR_FILE_NOT_FOUND ||
      ::GetLastError() == ERROR_PATH_NOT_FOUND) {
    return "";
  }
  return Reason("RemoveDirectory");
}

std::string RenameFile(const std::string& from, const std::string& to) {
  if (::MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return "";
  }
  return Reason(("MoveFileEx to " + to).c_str());
}

std::string RemoveFile(const std::string& path) {
  if (::DeleteFileW(WidePath(path).c_str()) || ::GetLastError() == ERROR_FILE_NOT_FOUND ||
      ::GetLastError() == ERROR_PATH_NOT_FOUND) {
    return "";
  }
  return Reason("DeleteFile");
}

std::string SyncFolder(const std::string&) { return ""; }

}  // namespace folders
