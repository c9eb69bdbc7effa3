// Two real processes sharing one table: appends and updates are neither lost nor doubled, the
// index stays exact, and locks are where every other xBase program looks for them.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/xbase/cursor.h"
#include "platform/xbase/error.h"
#include "platform/xbase/julian_date.h"
#include "platform/xbase/table_maintenance.h"
#include "tests/platform/xbase/folio_appends.h"
#include "tests/support/child_role.h"
#include "tests/support/lock_probe.h"
#include "tests/support/temp_dir.h"

namespace xbase {
namespace {

using testing_support::StartChild;
using testing_support::TempDir;

void Retry(const std::function<bool()>& attempt) {
  while (!attempt()) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void ExpectSound(const std::string& path) {
  for (const VerifyReport& r : Verify(path)) {
    for (const std::string& p : r.problems) ADD_FAILURE() << r.tag << ": " << p;
  }
}

// The other processes of these tests, each a role of this program (args: table path first).

// Appends args[2] records numbered args[1], each under its own lock.
ZV_CHILD_ROLE(Appender) {
  testing_support::AppendFolioRecords(args[0], args[1], std::stoi(args[2]));
  return 0;
}

// Adds one to the counter of records picked from the seed args[1], args[2] times, under
// record locks.
ZV_CHILD_ROLE(Incrementer) {
  Cursor c(args[0]);
  unsigned state = static_cast<unsigned>(std::stoul(args[1]));
  const uint32_t records = c.RecCount();
  for (int i = 0, count = std::stoi(args[2]); i < count; ++i) {
    state = state * 1103515245u + 12345u;
    c.GoTo(1 + (state >> 16) % records);
    Retry([&] { return c.RLock(); });
    c.Put("CNT", Value::Numeric(c.Get("CNT").num + 1));
    c.Unlock();
  }
  return 0;
}

// Locks record 2 and says so (file args[1]/locked); unlocks once told (release), says so
// (unlocked), and ends once told (finish).
ZV_CHILD_ROLE(HoldRecordTwo) {
  Cursor c(args[0]);
  c.GoTo(2);
  if (!c.RLock()) throw std::runtime_error("child could not lock");
  const std::string signals = args[1] + "/";
  testing_support::TouchFile(signals + "locked");
  if (!testing_support::WaitForFile(signals + "release")) return 1;
  c.Unlock();
  testing_support::TouchFile(signals + "unlocked");
  return testing_support::WaitForFile(signals + "finish") ? 0 : 1;
}

// Appends one record whose field A is args[1].
ZV_CHILD_ROLE(AppendOne) {
  Cursor c(args[0]);
  Retry([&] { return c.Append(); });
  c.Put("A", Value::Character(args[1]));
  c.Unlock();
  return 0;
}

// Adds key A006 and deletes A005.
ZV_CHILD_ROLE(AddA006DeleteA005) {
  const std::string& path = args[0];
  Cursor c(path);
  Retry([&] { return c.Append(); });
  c.Put("K", Value::Character("A006"));
  c.Unlock();
  c.SetOrder("K");
  if (!c.Seek(Value::Character("A005"))) throw Error(ErrorKind::kArgument, path, "no A005");
  Retry([&] { return c.RLock(); });
  c.Delete();
  c.Unlock();
  return 0;
}

TEST(MultiProcessTest, TwoProcessesAppendingKeepEveryRecordAndKeyExactlyOnce) {
  TempDir dir;
  std::string path = dir.File("DET_FOL.DBF");
  testing_support::CreateFolioTable(path);
  constexpr int kPerProcess = 5000;
  const std::string count = std::to_string(kPerProcess);
  auto a = StartChild("Appender", {path, "A", count});
  auto b = StartChild("Appender", {path, "B", count});
  ASSERT_EQ(a->Wait(), 0);
  ASSERT_EQ(b->Wait(), 0);

  Cursor c(path);
  EXPECT_EQ(c.RecCount(), 2u * kPerProcess);
  c.SetOrder("DET_FOL");
  for (const char* numero : {"A", "B"}) {
    for (int i = 0; i < kPerProcess; i += 97) {
      const std::string key = testing_support::FolioKey(numero, i);
      ASSERT_TRUE(c.SeekBytes(key)) << key;
    }
  }
  c.Close();
  ExpectSound(path);
}

TEST(MultiProcessTest, ConcurrentUpdatesUnderRecordLocksLoseNothing) {
  TempDir dir;
  std::string path = dir.File("COUNTS.DBF");
  CreateTable(path, {{"ID", 'N', 4}, {"CNT", 'N', 10}}, {{"CNT", "STR(CNT,10)+STR(ID,4)", ""}});
  constexpr int kRecords = 20, kIncrements = 400;
  {
    Cursor c(path);
    for (int i = 1; i <= kRecords; ++i) {
      ASSERT_TRUE(c.Append());
      c.Put("ID", Value::Numeric(i));
      c.Put("CNT", Value::Numeric(0));
      c.Unlock();
    }
  }
  const std::string count = std::to_string(kIncrements);
  auto a = StartChild("Incrementer", {path, "1", count});
  auto b = StartChild("Incrementer", {path, "2", count});
  ASSERT_EQ(a->Wait(), 0);
  ASSERT_EQ(b->Wait(), 0);
  Cursor c(path);
  double total = 0;
  for (c.GoTop(); !c.Eof(); c.Skip(1)) total += c.Get("CNT").num;
  EXPECT_EQ(total, 2 * kIncrements);
  c.Close();
  ExpectSound(path);
}

TEST(MultiProcessTest, LockHeldElsewhereIsNotObtainedUntilReleased) {
  TempDir dir;
  std::string path = dir.File("LOCKS.DBF");
  CreateTable(path, {{"A", 'C', 5}}, {{"A", "A", ""}});
  {
    Cursor c(path);
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(c.Append());
      c.Unlock();
    }
  }
  const std::string signals = dir.File("");
  auto child = StartChild("HoldRecordTwo", {path, dir.path().string()});
  ASSERT_TRUE(testing_support::WaitForFile(signals + "locked"));

  // Record 2 of a table with a structural index is locked at byte 0x7FFFFFFE - 2 of the DBF.
  EXPECT_TRUE(testing_support::ByteLockedElsewhere(path, 0x7FFFFFFE - 2));

  {
    Cursor c(path);
    c.GoTo(2);
    EXPECT_FALSE(c.RLock());
    c.GoTo(3);
    EXPECT_TRUE(c.RLock());  // other records stay free
    c.Unlock();
    testing_support::TouchFile(signals + "release");
    ASSERT_TRUE(testing_support::WaitForFile(signals + "unlocked"));
    c.GoTo(2);
    EXPECT_TRUE(c.RLock());
    c.Unlock();
  }
  testing_support::TouchFile(signals + "finish");
  EXPECT_EQ(child->Wait(), 0);
}

TEST(MultiProcessTest, RecordsAppendedElsewhereAreSeenByAnOpenCursor) {
  TempDir dir;
  std::string path = dir.File("GROW.DBF");
  CreateTable(path, {{"A", 'C', 5}}, {{"A", "A", ""}});
  Cursor reader(path);
  auto append = [&](const char* value) { return StartChild("AppendOne", {path, value})->Wait(); };
  ASSERT_EQ(append("one"), 0);
  reader.GoTop();
  ASSERT_FALSE(reader.Eof());
  ASSERT_EQ(append("two"), 0);
  reader.Skip(1);  // physical order: past the count it saw, it asks the file again
  ASSERT_FALSE(reader.Eof());
  EXPECT_EQ(reader.Get("A").str, "two  ");
  ASSERT_EQ(append("zzz"), 0);
  reader.SetOrder("A");
  reader.GoBottom();  // the index changed elsewhere: its cached pages are not trusted
  EXPECT_EQ(reader.Get("A").str, "zzz  ");
  EXPECT_EQ(reader.RecCount(), 3u);
}

TEST(MultiProcessTest, ReadingAheadSeesWhatAnotherProcessChangedBetweenRuns) {
  TempDir dir;
  std::string path = dir.File("RUN.DBF");
  CreateTable(path, {{"K", 'C', 4}}, {{"K", "K", ""}});
  {
    Cursor c(path, {ShareMode::kExclusive, false, true});
    for (const char* key : {"A001", "A002", "A004", "A005", "A007", "B001"}) {
      c.Append();
      c.Put("K", Value::Character(key));
    }
  }
  Cursor reader(path);
  reader.SetOrder("K");
  ASSERT_TRUE(reader.Seek(Value::Character("A")));
  std::vector<RunRecord> run;
  ASSERT_EQ(reader.ReadRun("A", 2, run), 2u);  // A001, A002; the cursor then stands on A004
  ASSERT_EQ(StartChild("AddA006DeleteA005", {path})->Wait(), 0);
  run.clear();
  EXPECT_EQ(reader.ReadRun("A", 10, run), 3u);
  std::vector<std::string> keys;
  for (const RunRecord& record : run) keys.push_back(record.bytes.substr(1, 4));
  EXPECT_EQ(keys, (std::vector<std::string>{"A004", "A006", "A007"}));
  EXPECT_EQ(reader.Get("K").str, "B001");
}

}  // namespace
}  // namespace xbase
