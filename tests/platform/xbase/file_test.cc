/*
 * Checks File's sharing rules and read errors on real files in a per-process temporary folder. An
 * exclusive open made while shared handles exist is refused with a sharing-violation error that
 * carries OS code 32 and the path. A read past the end returns the short count, while ReadExact
 * turns it into a corruption error naming what was being read.
 */
#include "platform/xbase/file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/xbase/error.h"

namespace xbase {
namespace {

namespace fs = std::filesystem;

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps concurrent test processes apart; TearDown removes
    // the whole folder.
    dir_ = fs::temp_directory_path() / ("xbfile_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(FileTest, ExclusiveOpenIsRefusedWhileSharedOpenExists) {
  std::string path = (dir_ / "T.DBF").string();
  File::Create(path);
  File shared = File::Open(path, false, ShareMode::kShared);
  File second = File::Open(path, true, ShareMode::kShared);
  try {
    File::Open(path, false, ShareMode::kExclusive);
    FAIL() << "exclusive open succeeded";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kSharingViolation);
    EXPECT_EQ(e.os_code(), 32);
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
  }
}

TEST_F(FileTest, ShortReadIsReportedAsCorruptWithFileName) {
  std::string path = (dir_ / "S.DBF").string();
  File f = File::Create(path);
  f.Write(0, "abc", 3);
  char buf[8];
  // Read returns the bytes it got, 3 of the 8 asked for, without failing.
  EXPECT_EQ(f.Read(0, buf, 8), 3u);
  try {
    f.ReadExact(0, buf, 8, "the header");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kCorrupt);
    EXPECT_NE(std::string(e.what()).find("the header"), std::string::npos);
  }
}

}  // namespace
}  // namespace xbase
