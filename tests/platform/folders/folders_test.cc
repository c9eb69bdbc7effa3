// Finding and listing files without regard to case, and telling absolute paths from relative
// ones: the same contract on every system.
#include "platform/folders/folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;

class FoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir_.File("det_fol.dbf")) << "x";
    std::ofstream(dir_.File("ADS.DEF")) << "x";
    std::filesystem::create_directories(dir_.File("Bases.dbf"));
  }
  TempDir dir_;
};

TEST_F(FoldersTest, FilesAreFoundWhateverTheCaseAndFoldersNever) {
  const std::string folder = dir_.path().string();
  const struct {
    const char* asked;
    const char* found;  // "" = not found
  } cases[] = {
      {"DET_FOL.DBF", "det_fol.dbf"},
      {"det_fol.dbf", "det_fol.dbf"},
      {"ads.def", "ADS.DEF"},
      {"BASES.DBF", ""},  // a folder, not a table
      {"Bases.dbf", ""},
      {"NONE.DBF", ""},
      {"DET_FOL", ""},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> found = folders::FindFileNoCase(folder, c.asked);
    if (*c.found == '\0') {
      EXPECT_FALSE(found.has_value()) << c.asked << " gave " << found.value_or("");
    } else {
      ASSERT_TRUE(found.has_value()) << c.asked;
      EXPECT_EQ(std::filesystem::path(*found).filename().string(), c.found);
      EXPECT_TRUE(std::filesystem::equivalent(*found, dir_.File(c.found))) << *found;
    }
  }
  // A folder given with its separator at the end finds the same file.
  EXPECT_TRUE(folders::FindFileNoCase(folder + "/", "ADS.DEF").has_value());
}

TEST_F(FoldersTest, ListingNamesTheFilesOnlyInOrder) {
  EXPECT_EQ(folders::ListFiles(dir_.path().string()),
            (std::vector<std::string>{"ADS.DEF", "det_fol.dbf"}));
  EXPECT_TRUE(folders::IsFolder(dir_.File("Bases.dbf")));
  EXPECT_FALSE(folders::IsFolder(dir_.File("ADS.DEF")));
  EXPECT_TRUE(folders::ListFiles(dir_.File("missing")).empty());
}

// Only a path that names one place whatever the current folder (and drive) is may be remembered
// as naming a file.
TEST(AbsolutePathTest, OnlyPathsFromTheRootAreAbsolute) {
  TempDir dir;
  EXPECT_TRUE(folders::IsAbsolutePath(dir.File("ROOMS.DBF")));
  // Relative everywhere; on Windows the last two depend on the current drive's folder or on the
  // current drive.
  for (const char* path : {"", "ROOMS.DBF", "BASES/ROOMS.DBF", "./ROOMS.DBF", "../ROOMS.DBF",
                           "C:ROOMS.DBF", "\\ROOMS.DBF"}) {
    EXPECT_FALSE(folders::IsAbsolutePath(path)) << path;
  }
}

}  // namespace
