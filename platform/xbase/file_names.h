#pragma once
// Operations on the names of files and folders (as opposed to their bytes, see file.h): what
// replacing a table's files by new ones needs. Every failure throws Error(kIo) naming the path.

#include <string>
#include <vector>

namespace xbase {

// Creates the folder; one that exists already is fine.
void MakeFolder(const std::string& path);
// Gives `from` the name `to` in one step, replacing a file of that name.
void RenameFile(const std::string& from, const std::string& to);
// Removes the file; one that does not exist is fine.
void RemoveFile(const std::string& path);
// Removes the empty folder; one that does not exist is fine.
void RemoveFolder(const std::string& path);
bool FolderExists(const std::string& path);
// The names (not paths) of the files in the folder; empty when it does not exist.
std::vector<std::string> FilesIn(const std::string& folder);
// Makes the folder's entries (renames, new and removed files) survive a crash of the system.
void SyncFolder(const std::string& path);

}  // namespace xbase
