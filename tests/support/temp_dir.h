#pragma once
// A fresh folder under the system's temporary directory, removed with the object.

#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

namespace testing_support {

class TempDir {
 public:
  // A folder this object made itself (creating a folder that exists fails): one left behind by
  // a test process that was killed, or by another process, is never handed out again.
  TempDir() {
    static std::mt19937_64 random{std::random_device{}()};
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
      char name[32];
      std::snprintf(name, sizeof name, "zv_%012llx",
                    static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
      std::error_code error;
      if (std::filesystem::create_directory(base / name, error)) {
        path_ = base / name;
        return;
      }
    }
    throw std::runtime_error("cannot create a folder in " + base.string());
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace testing_support
