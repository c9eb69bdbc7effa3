#pragma once
// The program's few needs of the file system beyond finding and listing files (platform/folders):
// reading a file's first bytes or reading it in pieces, making and removing the files of the
// local temporary folder, replacing a small file that other programs read, and adding to a file
// that must survive a crash. Paths use the platform's separator.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace os {

// Up to `count` bytes from the start of the file; nullopt when it cannot be opened.
std::optional<std::string> ReadPrefix(const std::string& path, size_t count);

// Hands the file to `piece` in pieces of `piece_size` bytes, in order. False when the file cannot
// be opened or read.
bool ReadInPieces(const std::string& path, size_t piece_size,
                  const std::function<void(std::string_view)>& piece);

// Creates (or truncates) an empty file and closes it; false when that fails.
bool CreateEmptyFile(const std::string& path);
// Creates one directory (its parent must exist); false when it cannot be made or already exists.
bool MakeDirectory(const std::string& path);
// True for an existing directory whose entries can be listed.
bool IsReadableDirectory(const std::string& path);
// Removes a file; false when it was not there or could not be removed.
bool RemoveFile(const std::string& path);
// Writes `bytes` into `path` + ".tmp", then gives that file the name `path` in one step, so that
// a program reading `path` meanwhile finds the old contents or the new, never a part. False when
// that fails (the temporary file is removed, `path` is left as it was).
bool ReplaceFile(const std::string& path, std::string_view bytes);

// The file's size in bytes; nullopt when there is no such file (or it cannot be examined).
std::optional<uint64_t> FileSize(const std::string& path);
// Adds `bytes` at the end of the file (made when missing) and returns once they are on the disk,
// together with the folder entry of a file it made. "" on success, else the system's reason (the
// caller names the file); a failure may leave part of `bytes` at the end.
std::string AppendDurably(const std::string& path, std::string_view bytes);

}  // namespace os
