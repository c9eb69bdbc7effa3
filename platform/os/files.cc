/*
 * Wraps iostreams and std::filesystem for the program's few file operations, reporting failure as
 * false or nullopt instead of exceptions by using the error_code overloads. ReplaceFile writes a
 * temporary file and leaves the renaming and the cleanup to folders::RenameFile and
 * folders::RemoveFile.
 */
#include "platform/os/files.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/folders/file_names.h"

namespace os {
namespace fs = std::filesystem;

std::optional<std::string> ReadPrefix(const std::string& path, size_t count) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(count, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(count));
  // Only bad() is a failure; a file shorter than `count` sets eof and fail, and gcount gives what
  // was read, so asking 16 of a 5-byte file returns 5 bytes.
  if (in.bad()) return std::nullopt;
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

bool ReadInPieces(const std::string& path, size_t piece_size,
                  const std::function<void(std::string_view)>& piece) {
  std::ifstream in(path, std::ios::binary);
  // A piece size of 0 is refused, since reading 0 bytes would never reach the end and the loop
  // would not stop.
  if (!in || piece_size == 0) return false;
  std::string buffer(piece_size, '\0');
  // The last, short read sets eof, delivers its remainder and ends the loop: 10 bytes in pieces of
  // 4 arrive as 4, 4 and 2.
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(piece_size));
    if (in.bad()) return false;
    if (in.gcount() > 0) piece(std::string_view(buffer.data(), static_cast<size_t>(in.gcount())));
  }
  return true;
}

bool CreateEmptyFile(const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  return static_cast<bool>(out);
}

bool MakeDirectory(const std::string& path) {
  std::error_code error;
  // create_directory returns false when the directory already exists, which counts as failure
  // here.
  return fs::create_directory(path, error) && !error;
}

bool IsReadableDirectory(const std::string& path) {
  std::error_code error;
  if (!fs::is_directory(path, error)) return false;
  // Opening an iterator fails when the entries cannot be listed, such as without permission to
  // read the folder.
  fs::directory_iterator probe(path, error);
  return !error;
}

bool RemoveFile(const std::string& path) {
  std::error_code error;
  return fs::remove(path, error) && !error;
}

bool ReplaceFile(const std::string& path, std::string_view bytes) {
  // The temporary sits beside the target, so the rename stays within one folder; a .tmp left from
  // earlier is truncated.
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes, and a failed flush sets the stream's fail state, so `out` is tested only
    // after close.
    out.close();
    // RenameFile answers an empty string on success.
    if (out && folders::RenameFile(temporary, path).empty()) return true;
  }
  folders::RemoveFile(temporary);
  return false;
}

std::optional<uint64_t> FileSize(const std::string& path) {
  std::error_code error;
  // file_size fails for a missing path and for a folder, and both give nullopt.
  const uintmax_t size = fs::file_size(path, error);
  if (error) return std::nullopt;
  return static_cast<uint64_t>(size);
}

}  // namespace os
