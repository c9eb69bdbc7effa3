// A Linux process and a Windows process (under Wine, where LockFileEx is an fcntl lock at the
// same offset) append to one table with three tags at the same time: both builds take the
// suite's locks at the same offsets, so nothing is lost, doubled or left out of an index.
#include <gtest/gtest.h>

#include <set>

#include "platform/xbase/cursor.h"
#include "platform/xbase/table_maintenance.h"
#include "tests/platform/xbase/folio_appends.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/windows_build.h"

namespace {

using testing_support::ChildProcess;

TEST(MixedSystemsAppendTest, LinuxAndWindowsAppendersKeepEveryKeyExactlyOnce) {
  ZV_REQUIRE_WINDOWS_PROGRAM(windows_worker, "tests/platform/xbase/xbase_append_worker.exe");
  testing_support::TempDir dir;
  const std::string path = dir.File("DET_FOL.DBF");
  testing_support::CreateFolioTable(path);
  constexpr int kPerProcess = 2000;
  const std::string count = std::to_string(kPerProcess);
  {
    ChildProcess windows_side(testing_support::kWine,
                         {windows_worker, testing_support::WinePath(path), "W", count});
    ChildProcess linux_side(ZV_APPEND_WORKER, {path, "L", count});
    ASSERT_TRUE(windows_side.started() && linux_side.started());
    EXPECT_EQ(linux_side.Wait(), 0);
    EXPECT_EQ(windows_side.Wait(), 0);
  }

  xbase::Cursor c(path);
  EXPECT_EQ(c.RecCount(), 2u * kPerProcess);
  std::multiset<std::string> keys;
  c.SetOrder("DET_FOL");
  for (c.GoTop(); !c.Eof(); c.Skip(1)) {
    keys.insert(c.Get("NEGOCIO").str + c.Get("NUMERO").str + c.Get("CONSECUT").str);
  }
  for (const char* numero : {"L", "W"}) {
    for (int i = 0; i < kPerProcess; ++i) {
      const std::string key = testing_support::FolioKey(numero, i);
      ASSERT_EQ(keys.count(key), 1u) << key;
    }
  }
  EXPECT_EQ(keys.size(), 2u * kPerProcess);
  c.Close();
  for (const xbase::VerifyReport& report : xbase::Verify(path)) {
    for (const std::string& problem : report.problems) ADD_FAILURE() << report.tag << ": " << problem;
  }
}

}  // namespace
