// Folder access on Windows. The file system already ignores case, so a name is found by asking
// for it; the answer carries the name as it is spelled on disk.
#include <windows.h>

#include <algorithm>
#include <cctype>

#include "platform/folders/folders.h"
#include "platform/folders/windows_text.h"

namespace folders {
namespace {

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty() || IsSeparator(folder.back())) return folder + name;
  return folder + "/" + name;
}

bool IsDirectory(const WIN32_FIND_DATAW& entry) {
  return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Calls `visit` with each entry matching `pattern` until it returns true.
template <typename Visit>
void ForEachMatch(const std::string& pattern, Visit visit) {
  WIN32_FIND_DATAW entry;
  HANDLE h = ::FindFirstFileW(WidePath(pattern).c_str(), &entry);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    if (visit(entry)) break;
  } while (::FindNextFileW(h, &entry));
  ::FindClose(h);
}

}  // namespace

std::optional<std::string> FindFileNoCase(const std::string& folder, const std::string& name) {
  // A wildcard would make the search a pattern; no file of ours has one in its name.
  if (name.empty() || name.find_first_of("*?") != std::string::npos) return std::nullopt;
  std::optional<std::string> found;
  ForEachMatch(Join(folder, name), [&](const WIN32_FIND_DATAW& entry) {
    if (IsDirectory(entry)) return false;
    found = Join(folder, NarrowName(entry.cFileName));
    return true;
  });
  return found;
}

std::vector<std::string> ListFiles(const std::string& folder) {
  std::vector<std::string> names;
  ForEachMatch(Join(folder.empty() ? "." : folder, "*"), [&](const WIN32_FIND_DATAW& entry) {
    if (!IsDirectory(entry)) names.push_back(NarrowName(entry.cFileName));
    return false;
  });
  std::sort(names.begin(), names.end());
  return names;
}

bool IsFolder(const std::string& path) {
  DWORD attributes = ::GetFileAttributesW(WidePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsAbsolutePath(const std::string& path) {
  // "C:\x" or a network path "\\server\share\x"; "\x" and "C:x" depend on the current drive
  // or on that drive's current folder.
  const bool drive = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) &&
                     path[1] == ':' && IsSeparator(path[2]);
  return drive || (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]));
}

std::string NativeSeparators(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

}  // namespace folders
