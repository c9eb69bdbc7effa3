// Locks a writer takes on a shared table: a new record appended hidden is hidden from every other
// reader from its first write, and the index's write lock is never had by upgrading its read lock
// (no system does that in place, so the pages read under it could change unseen).
#include <gtest/gtest.h>

#include "platform/xbase/cursor.h"
#include "platform/xbase/error.h"
#include "platform/xbase/table.h"
#include "platform/xbase/table_maintenance.h"
#include "tests/support/temp_dir.h"

namespace xbase {
namespace {

using testing_support::TempDir;

constexpr CursorOptions kShared{ShareMode::kShared, false, true};

class RecordLockingTest : public ::testing::Test {
 protected:
  void SetUp() override { CreateTable(path_, {{"ROOM", 'C', 6}}, {{"ROOM", "ROOM", ""}}); }

  // The records another reader sees, in record order, deleted ones included, as "ROOM*" where
  // the star marks a deleted record.
  std::vector<std::string> SeenByAnotherReader() const {
    Cursor reader(path_, {ShareMode::kShared, true, false});
    std::vector<std::string> seen;
    for (reader.GoTop(); !reader.Eof(); reader.Skip()) {
      seen.push_back(reader.Get("ROOM").str.substr(0, 3) + (reader.Deleted() ? "*" : ""));
    }
    return seen;
  }

  TempDir dir_;
  const std::string path_ = dir_.File("ROOMS.DBF");
};

TEST_F(RecordLockingTest, ARecordAppendedHiddenIsNeverSeenBeforeItsWriterShowsIt) {
  Cursor writer(path_, kShared);
  ASSERT_TRUE(writer.AppendHidden());
  EXPECT_EQ(SeenByAnotherReader(), std::vector<std::string>{"   *"});
  writer.Put("ROOM", Value::Character("101"));
  writer.Commit();
  EXPECT_EQ(SeenByAnotherReader(), std::vector<std::string>{"101*"});
  ASSERT_TRUE(writer.RLock());
  writer.Recall();
  writer.Commit();
  EXPECT_EQ(SeenByAnotherReader(), std::vector<std::string>{"101"});
}

TEST_F(RecordLockingTest, TheIndexWriteLockIsRefusedUnderItsReadLock) {
  Cursor cursor(path_, kShared);
  Table& table = cursor.table();
  table.AcquireIndexLock(false);
  try {
    table.AcquireIndexLock(true);
    ADD_FAILURE() << "a write lock was had under the read lock";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kLock) << e.what();
  }
  table.AcquireIndexLock(false);  // reads nest
  table.ReleaseIndexLock();
  table.ReleaseIndexLock();
  // Released whole: the write lock is had now.
  table.AcquireIndexLock(true);
  table.ReleaseIndexLock();
}

}  // namespace
}  // namespace xbase
