#pragma once
// Scratch folders and fixture copies for the compound-index tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/xbase/cdx_page.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace xbase {

inline void PrintTo(const KeyEntry& e, std::ostream* os) {
  *os << ::testing::PrintToString(e.key) << "/" << e.recno;
}

namespace testing {

inline std::filesystem::path FixturePath(const std::string& name) {
  return std::filesystem::path(ZV_FIXTURES_DIR) / "BASES" / name;
}

using testing_support::ReadFileBytes;
inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A test with a private scratch folder, removed after the test's own members (and the files
// they hold open) are gone.
class ScratchTest : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return scratch_.File(name); }

 private:
  testing_support::TempDir scratch_;
};

}  // namespace testing
}  // namespace xbase
