// The local temporary folder: the probe with its drive-letter stepping, and the clean-up of the
// module's temporary tables.
#include "frame/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/os/drive_letters.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(TempDirTest, DriveLettersStepFromAToIAndWrapToC) {
  const std::string from = "ABCDEFGHIJZ";
  const std::string to = "BCDEFGHICJZ";
  for (size_t i = 0; i < from.size(); ++i) {
    EXPECT_EQ(frame::NextDriveLetter(from[i]), to[i]) << from[i];
  }
}

// Records the folders the probe tries to make; succeeds only for `accept`.
struct ScriptedSteps {
  // Every path handed to the second step, in call order, including the extra "\TEMP" attempt made
  // after a folder is accepted.
  std::vector<std::string> tried;
  std::string accept;
  // The first step answers false for any path, so every attempt reaches the second, recording one.
  // The lambda captures this, so the ScriptedSteps must outlive the steps it returns.
  frame::ProbeSteps steps() {
    return {[](const std::string&) { return false; },
            [this](const std::string& path) {
              tried.push_back(path);
              // An accept left empty matches none of the drive-letter or POSIX paths tried below,
              // which is how `never` and `posix` fail every attempt.
              return path == accept || path == accept + "\\TEMP";
            }};
  }
};

TEST(TempDirTest, ADriveThatCannotBeUsedIsSteppedTenTimes) {
  ScriptedSteps never;
  settings::TempPath result = frame::ProbeTempDirectory(1, "d:\\TEMPZV  ", never.steps());
  std::string drives;
  for (const std::string& path : never.tried) drives += path[0];
  // Ten attempts in all. The first keeps the lower-case d as written. Then NextDriveLetter climbs
  // E to I, wraps to C and climbs again to F. The trailing blanks of the written path do not show
  // up in the drive letters.
  EXPECT_EQ(drives, "dEFGHICDEF") << "the first attempt takes the path as it was written";
  // With no attempt accepted, the result carries flag 0.
  EXPECT_EQ(result.flag, 0);

  ScriptedSteps on_h;
  on_h.accept = "H:\\TEMPZV";
  // The walk starts at D and steps D, E, F, G, H, so H is the fifth drive tried.
  result = frame::ProbeTempDirectory(1, "D:\\TEMPZV", on_h.steps());
  EXPECT_EQ(result.flag, 1);
  EXPECT_EQ(result.path, "H:\\TEMPZV");
  // After the folder is accepted, its TEMP subfolder is made, and that is the last call; the
  // returned path stays without "\TEMP".
  EXPECT_EQ(on_h.tried.back(), "H:\\TEMPZV\\TEMP");

  ScriptedSteps posix;
  result = frame::ProbeTempDirectory(1, "/no/such/place", posix.steps());
  EXPECT_EQ(std::set<std::string>(posix.tried.begin(), posix.tried.end()),
            std::set<std::string>{"/no/such/place"})
      << "a path without a drive letter is tried as it is";
  // Without a drive letter there is nothing to step, yet the attempt count stays at ten, each on
  // the same path.
  EXPECT_EQ(posix.tried.size(), 10u);
}

TEST(TempDirTest, ProbesTheRealFileSystem) {
  testing_support::TempDir dir;
  const std::string existing = dir.path().string();
  // With no steps given, the probe works on the real file system. The trailing slash on an
  // existing folder is accepted.
  settings::TempPath found = frame::ProbeTempDirectory(1, existing + "/");
  EXPECT_EQ(found.flag, 1);
  EXPECT_TRUE(fs::exists(dir.path() / "YES")) << "the probe file stays";
  EXPECT_TRUE(fs::is_directory(dir.path() / "TEMP"));

  // A missing last folder under an existing parent is created, and TEMP is created inside it.
  settings::TempPath made = frame::ProbeTempDirectory(1, existing + "/LOCAL");
  EXPECT_EQ(made.flag, 1);
  EXPECT_TRUE(fs::is_directory(dir.path() / "LOCAL" / "TEMP"));

  // Only one missing level is made, so a path whose parents are also missing fails.
  EXPECT_EQ(frame::ProbeTempDirectory(1, existing + "/a/b/c").flag, 0) << "no parent folder";
  // The drive-letter path is checked only where the platform has no drive letters, since elsewhere
  // C: may exist.
  if (!os::HasDriveLetters()) {
    EXPECT_EQ(frame::ProbeTempDirectory(1, "C:\\TEMP").flag, 0) << "no drive letters here";
  }
  EXPECT_EQ(frame::ProbeTempDirectory(1, "   ").flag, 0) << "an empty path is never tried";
}

TEST(TempDirTest, CleanUpRemovesTheModulesTablesOrphanedIndexesAndHotFiles) {
  testing_support::TempDir dir;
  // The clean-up works in the TEMP folder beneath XTEMPPATH's path, so the files go there.
  fs::create_directories(dir.path() / "TEMP");
  const std::vector<std::string> files = {
      "T1.REN",  "T1.CDX",   "T1.FPT",  // the module's table with companions
      "T2.ren",  "t2.cdx",              // any case
      "T3.CDX",  "T3.FPT",              // companions left without their table
      "T4.DBF",  "T4.CDX",              // another program's table: kept
      "T5.HOT",  "T5.CDX",              // HOT file with its index
      "T6.XYZ",  "KEEP.TXT",            // others kept
      "T7.RENX",                        // extensions compare by their first three letters
  };
  // Each file gets one byte, so it exists as a non-empty file before the clean-up.
  for (const std::string& name : files) std::ofstream(dir.path() / "TEMP" / name) << "x";
  settings::Reset();
  // EXT_MODULO names the extension of the module's own tables; here REN, matched against the first
  // three letters of each extension in any case.
  settings::Current().EXT_MODULO = "REN";
  // The 1 is the in-use flag the probe returns; the path is the parent of TEMP, not TEMP itself.
  settings::Current().XTEMPPATH = {1, dir.path().string()};
  frame::BORRAR_TEMPS();
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path() / "TEMP")) {
    left.insert(entry.path().filename().string());
  }
  // Traced through the list: T1 and T2 go with their companions. T3's CDX and FPT go because no
  // table is left with their name. T5's HOT file and its CDX go, and T7.RENX goes on its first
  // three letters. T4 keeps its index because T4.DBF stays, and the unrelated files are untouched.
  EXPECT_EQ(left, (std::set<std::string>{"T4.DBF", "T4.CDX", "T6.XYZ", "KEEP.TXT"}));

  std::ofstream(dir.path() / "TEMP" / "T8.REN") << "x";
  // With the in-use flag cleared, the same folder is not touched at all.
  settings::Current().XTEMPPATH.flag = 0;
  frame::BORRAR_TEMPS();
  EXPECT_TRUE(fs::exists(dir.path() / "TEMP" / "T8.REN")) << "not in use: left alone";
}

}  // namespace
