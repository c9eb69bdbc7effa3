// Folder access on POSIX systems, where names are case-sensitive: a name is matched by reading
// the folder.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/folders/folders.h"

namespace folders {
namespace {

// stat follows symbolic links, so a link to a regular file counts as one; a missing path, a folder
// or a device gives false.
bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// ASCII only, so that no locale changes which file a name finds.
bool SameNameIgnoringCase(const std::string& a, const char* b) {
  // Only a to z are folded; bytes of 128 and above compare as they are, so two spellings of an
  // accented letter stay different.
  auto upper = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (upper(static_cast<unsigned char>(a[i])) != upper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  // Both names must end together: "abc" against "abcd" leaves b[3] == 'd', giving false.
  return i == a.size() && b[i] == '\0';
}

std::string Join(const std::string& folder, const std::string& name) {
  // No separator is added after an empty folder or one already ending in '/': ("", "x") gives "x"
  // in the working folder, ("a/", "x") gives "a/x".
  if (folder.empty() || IsSeparator(folder.back())) return folder + name;
  return folder + "/" + name;
}

// Calls `visit` with each entry name of `folder` until it returns true.
template <typename Visit>
void ForEachEntry(const std::string& folder, Visit visit) {
  // An empty folder is read as the working folder, matching the bare name that Join builds for it.
  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (d == nullptr) return;
  while (struct dirent* e = ::readdir(d)) {
    if (visit(e->d_name)) break;
  }
  ::closedir(d);
}

}  // namespace

std::optional<std::string> FindFileNoCase(const std::string& folder, const std::string& name) {
  std::string exact = Join(folder, name);
  if (IsRegularFile(exact)) return exact;
  std::optional<std::string> found;
  // When several entries differ only in case, the first one readdir returns wins, and readdir
  // promises no order.
  ForEachEntry(folder, [&](const char* entry) {
    // A folder whose name matches is passed over and the search goes on; "." and ".." are dropped
    // the same way.
    if (!SameNameIgnoringCase(name, entry) || !IsRegularFile(Join(folder, entry))) return false;
    found = Join(folder, entry);
    return true;
  });
  return found;
}

std::vector<std::string> ListFiles(const std::string& folder) {
  std::vector<std::string> names;
  ForEachEntry(folder, [&](const char* entry) {
    if (IsRegularFile(Join(folder, entry))) names.push_back(entry);
    return false;
  });
  // The sort is by bytes, so "B" comes before "a"; without it the order would be whatever readdir
  // gives.
  std::sort(names.begin(), names.end());
  return names;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsSeparator(char c) { return c == '/'; }

bool IsAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

// Backslashes become slashes, so "a\b" turns into "a/b"; a POSIX name that really contains a
// backslash cannot be reached through this.
std::string NativeSeparators(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

}  // namespace folders
