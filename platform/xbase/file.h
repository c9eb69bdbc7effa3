#pragma once
// An open table, memo or index file as the engine uses it: its path, whether it may be written,
// and the file of the current Env (env.h) underneath. Nothing in the engine makes system calls
// on table files; they all go through here.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/xbase/env.h"

namespace xbase {

class File {
 public:
  // Opens `path` through CurrentEnv() and takes the open-mode lock without waiting. Throws
  // Error: kOpen when the file cannot be opened, kSharingViolation when the mode lock is refused.
  static File Open(const std::string& path, bool read_only, ShareMode mode);
  // Creates `path` (failing when it exists) and opens it exclusive, read-write.
  static File Create(const std::string& path);

  File() = default;
  File(File&& other) noexcept = default;
  File& operator=(File&& other) noexcept = default;

  bool is_open() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }
  bool read_only() const { return read_only_; }

  // Reads up to n bytes at offset; returns the count read (less at end of file).
  size_t Read(uint64_t offset, void* buf, size_t n) const;
  // Reads exactly n bytes or throws kCorrupt naming `what` (the file is too short).
  void ReadExact(uint64_t offset, void* buf, size_t n, std::string_view what) const;
  void Write(uint64_t offset, const void* buf, size_t n);
  uint64_t Size() const;
  void Truncate(uint64_t size);
  void Flush();

  // Byte-range locks; see OsFile.
  bool TryLock(uint64_t offset, uint64_t length, bool exclusive);  // false: held by another
  void WaitLock(uint64_t offset, uint64_t length, bool exclusive);
  void Unlock(uint64_t offset, uint64_t length);

  // Identifies the file across differently spelled paths.
  FileIdentity Identity() const;

 private:
  File(std::unique_ptr<OsFile> file, std::string path, bool read_only)
      : file_(std::move(file)), path_(std::move(path)), read_only_(read_only) {}

  std::unique_ptr<OsFile> file_;
  std::string path_;
  bool read_only_ = false;
};

// The identity of the file at `path` (CurrentEnv().PathIdentity); nullopt when it does not exist.
std::optional<FileIdentity> PathIdentity(const std::string& path);
// Splits a path at its last separator into folder ("" when there is none; no separator at the
// end, except for the root) and file name.
std::pair<std::string, std::string> SplitPath(const std::string& path);

}  // namespace xbase
