#pragma once
// Changing the names in a folder: what replacing a table's files by new ones needs. Each call
// returns "" on success, else the system's reason (the caller names the file).

#include <string>

namespace folders {

// Creates the folder; one that exists already is fine.
std::string MakeFolder(const std::string& path);
// Removes the empty folder; one that does not exist is fine.
std::string RemoveFolder(const std::string& path);
// Gives the file `from` the name `to` in one step, replacing a file of that name; an open file
// may be renamed.
std::string RenameFile(const std::string& from, const std::string& to);
// Removes the file; one that does not exist is fine.
std::string RemoveFile(const std::string& path);
// Makes the folder's entries (renamed, new and removed files) survive a crash of the system.
std::string SyncFolder(const std::string& path);

}  // namespace folders
