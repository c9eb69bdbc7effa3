#pragma once
// Tests in the Linux build that run a program of the Windows build under wine64 beside a Linux
// one. They find the Windows build in ZV_WINDOWS_BUILD_DIR (environment; else the folder the
// build was configured with). Without it they are skipped with a message, unless
// ZV_REQUIRE_WINDOWS is set (./test.sh sets it), which makes its absence a failure.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testing_support {

// The program at `relative_path` of the Windows build, or "" when it is not there.
inline std::string WindowsProgram(const std::string& relative_path) {
  const char* from_environment = std::getenv("ZV_WINDOWS_BUILD_DIR");
  const std::filesystem::path program =
      std::filesystem::path(from_environment ? from_environment : ZV_WINDOWS_BUILD_DIR) /
      relative_path;
  return std::filesystem::exists(program) ? program.string() : "";
}

inline bool WindowsRequired() { return std::getenv("ZV_REQUIRE_WINDOWS") != nullptr; }

// A Linux path as the Windows programs under Wine name it (its drive Z: is the Linux root).
inline std::string WinePath(const std::string& linux_path) { return "Z:" + linux_path; }

// The program that runs Windows programs here.
constexpr char kWine[] = ZV_WINE;

}  // namespace testing_support

// Skips the test (or fails it when the Windows build is required) unless `program` was found.
#define ZV_REQUIRE_WINDOWS_PROGRAM(program, relative_path)                                   \
  const std::string program = ::testing_support::WindowsProgram(relative_path);              \
  if (program.empty()) {                                                                     \
    if (::testing_support::WindowsRequired()) FAIL() << "no Windows build: " relative_path; \
    GTEST_SKIP() << "no Windows build (" relative_path "): build it into build-windows, or " \
                    "set ZV_WINDOWS_BUILD_DIR";                                              \
  }
