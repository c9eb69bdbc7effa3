// Replacing a small file that other programs read: they see the old contents or the new.
#include "platform/os/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ReplaceFileTest, NewContentsTakeThePlaceOfTheOld) {
  TempDir dir;
  const std::string path = dir.File("ziruvuz.stats");
  std::ofstream(path, std::ios::binary) << "requests 1\nrequests_getinfo 1\n";
  ASSERT_TRUE(os::ReplaceFile(path, "requests 2\n"));
  EXPECT_EQ(Contents(path), "requests 2\n");
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(ReplaceFileTest, AFailureLeavesWhatWasThereAndNoTemporaryFile) {
  TempDir dir;
  const std::string taken = dir.File("taken");  // a folder stands where the file would go
  std::filesystem::create_directories(taken + "/inside");
  EXPECT_FALSE(os::ReplaceFile(taken, "requests 1\n"));
  EXPECT_TRUE(std::filesystem::is_directory(taken + "/inside"));
  EXPECT_FALSE(std::filesystem::exists(taken + ".tmp"));
  EXPECT_FALSE(os::ReplaceFile(dir.File("missing/ziruvuz.stats"), "requests 1\n"));
}

}  // namespace
