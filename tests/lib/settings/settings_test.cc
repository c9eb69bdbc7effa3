// The settings record as start-up and tests use it: made from the program folder, and put back
// whole by Reset.
#include "lib/settings/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/progdir/program_dir.h"
#include "tests/support/temp_dir.h"

namespace {

// Files named PATH + name land in the program folder the record was made for.
TEST(SettingsTest, PathPrefixesNamesWithTheProgramFolder) {
  testing_support::TempDir folder;
  progdir::SetProgramDirectory(folder.path().string());
  settings::Reset();
  std::ofstream(settings::Current().PATH + "ziruvuz.ini") << "[Exchange]\n";
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "ziruvuz.ini"));
  progdir::SetProgramDirectory("");
  settings::Reset();
}

TEST(SettingsTest, ResetUndoesChanges) {
  settings::Current().DEF_RDD = "ADSCDX";
  settings::Reset();
  EXPECT_EQ(settings::Current().DEF_RDD, "");
}

}  // namespace
