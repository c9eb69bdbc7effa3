#pragma once
// Finding and listing files in a folder, the same way on every system: table and settings files
// are matched without regard to the case of their names (sites copy them with any case), and
// only regular files count, never folders. Paths are bytes, joined with '/', which every
// supported system accepts.

#include <optional>
#include <string>
#include <vector>

namespace folders {

// The path of the regular file `name` in `folder` ("" = the current folder): `folder`/`name`
// when it exists spelled so, else the entry whose name matches without regard to (ASCII) case.
// nullopt when there is none or the match is a folder.
std::optional<std::string> FindFileNoCase(const std::string& folder, const std::string& name);

// Names of the regular files in `folder` (not of subfolders), sorted; empty when it cannot be read.
std::vector<std::string> ListFiles(const std::string& folder);

// True for an existing folder.
bool IsFolder(const std::string& path);

// True for a character that separates folders in a path on this system.
bool IsSeparator(char c);

// True when `path` names the same place whatever the current folder (or, on Windows, the
// current drive) is.
bool IsAbsolutePath(const std::string& path);

// `path` with every separator written as this system writes it: the folder settings come from
// the suite's Windows stations with backslashes, and messages show paths the way the system does.
std::string NativeSeparators(std::string path);

}  // namespace folders
