#pragma once
// Whole files as bytes, the same way on every system (no line-end translation).

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace testing_support {

// The bytes of the file at `path`; empty when it cannot be read.
inline std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Copies `from` over `to`, which may exist (the MinGW library's copy_file cannot overwrite).
inline void CopyFileOver(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::remove(to);
  std::filesystem::copy_file(from, to);
}

}  // namespace testing_support
