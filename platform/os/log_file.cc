/*
 * Appends each line to a log file that is reopened for every write, first renaming a file that
 * would pass its bound to PATH.1. Write reports through trouble only at the first failure of a
 * run, and a success clears failing_ so that a later failure is reported again. Append makes room,
 * writes the line and its end, closes, and returns the reason or "".
 */
#include "platform/os/log_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/folders/file_names.h"
#include "platform/os/files.h"

namespace os {

LogFile::LogFile(std::string path, uint64_t max_bytes,
                 std::function<void(const std::string&)> trouble)
    : path_(std::move(path)), max_bytes_(max_bytes), trouble_(std::move(trouble)) {}

void LogFile::Write(std::string_view line) {
  const std::string why = Append(line);
  if (why.empty()) {
    failing_ = false;
    return;
  }
  if (failing_) return;
  failing_ = true;  // before the call: what `trouble` logs comes back here
  if (trouble_) trouble_("cannot write " + path_ + ": " + why);
}

std::string LogFile::Append(std::string_view line) {
  // The 2 extra bytes leave room for the line end, which is CR LF at most.
  std::string why = MakeRoomFor(line.size() + 2);
  if (!why.empty()) return why;
  // Text mode: the C library writes the system's line end.
  std::FILE* file = std::fopen(path_.c_str(), "a");
  if (!file) return std::strerror(errno);
  const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size() &&
                       std::fputc('\n', file) != EOF;
  // fclose may overwrite errno, so the write's own error is kept first.
  const int saved_errno = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written) return std::strerror(saved_errno);
  if (!closed) return std::strerror(errno);
  return "";
}

std::string LogFile::MakeRoomFor(uint64_t bytes) {
  const std::optional<uint64_t> size = FileSize(path_);
  // A missing or empty file is never renamed. With a bound of 100, size 90 and a 9-byte line: 90 +
  // 11 = 101, so the file is renamed.
  if (!size || *size == 0 || *size + bytes <= max_bytes_) return "";
  const std::string why = folders::RenameFile(path_, path_ + ".1");
  return why.empty() ? "" : "cannot rename it to " + path_ + ".1: " + why;
}

}  // namespace os
