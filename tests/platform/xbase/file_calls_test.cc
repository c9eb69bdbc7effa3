// What the engine asks of the operating system: companions found whatever their case, and the
// file calls of an open, of a second open of the same table and of a shared seek, counted
// through the engine's Env. On a file
// server every call is a round trip, so a call more per seek is a cost every station pays.
#include <gtest/gtest.h>

#include <filesystem>

#include "bench/support/counting/counting_env.h"
#include "platform/xbase/cursor.h"
#include "platform/xbase/error.h"
#include "platform/xbase/table_maintenance.h"
#include "tests/support/fault_env.h"
#include "tests/support/temp_dir.h"

namespace xbase {
namespace {

using bench_support::CountingEnv;
using testing_support::ScopedEnv;
using testing_support::TempDir;

// ROOMS.DBF with a memo and a structural index of one tag, three records.
std::string MakeRooms(const TempDir& dir) {
  const std::string path = dir.File("ROOMS.DBF");
  CreateTable(path, {{"ROOM", 'C', 6}, {"NOTES", 'M', 10}}, {{"ROOM", "ROOM", ""}});
  Cursor c(path, {ShareMode::kExclusive, false, true});
  for (const char* room : {"101", "102", "103"}) {
    c.Append();
    c.Put("ROOM", Value::Character(room));
    c.Put("NOTES", Value::Character(std::string("notes of ") + room));
  }
  c.Commit();
  return path;
}

TEST(FileCallsTest, CompanionsAndTablesAreFoundWhateverTheirCase) {
  struct Case {
    const char* name_given;  // as the program names the table
    const char* cdx_on_disk;
    const char* fpt_on_disk;
  };
  const Case cases[] = {
      {"ROOMS", "ROOMS.CDX", "ROOMS.FPT"},
      {"rooms", "ROOMS.CDX", "ROOMS.FPT"},
      {"ROOMS.DBF", "rooms.cdx", "Rooms.Fpt"},
      {"Rooms", "rooms.CDX", "rooms.fpt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name_given) + " " + c.cdx_on_disk + " " + c.fpt_on_disk);
    TempDir dir;
    MakeRooms(dir);
    std::filesystem::rename(dir.File("ROOMS.CDX"), dir.File(c.cdx_on_disk));
    std::filesystem::rename(dir.File("ROOMS.FPT"), dir.File(c.fpt_on_disk));
    Cursor rooms(dir.File(c.name_given));
    rooms.SetOrder("ROOM");
    ASSERT_TRUE(rooms.Seek(Value::Character("102")));
    EXPECT_EQ(rooms.Get("NOTES").str, "notes of 102");
  }
}

TEST(FileCallsTest, AMissingCompanionIsReportedAsBefore) {
  TempDir dir;
  MakeRooms(dir);
  std::filesystem::remove(dir.File("ROOMS.FPT"));
  try {
    Cursor rooms(dir.File("ROOMS"));
    FAIL() << "opened without its memo file";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kOpen);
    EXPECT_NE(std::string(e.what()).find("memo file (.FPT) is missing"), std::string::npos);
  }
}

TEST(FileCallsTest, OpenAndSharedSeekMakeNoCallTheyDoNotNeed) {
  TempDir dir;
  const std::string path = MakeRooms(dir);
  CountingEnv env;
  ScopedEnv installed(env);

  Cursor rooms(path);
  // Table: its identity (also the existence check), open, size, header. Memo: open, its header.
  // Index: open, size, and its head read under the index lock.
  EXPECT_EQ(env.counts().look_ups, 1u);
  EXPECT_EQ(env.counts().opens, 3u);
  EXPECT_EQ(env.counts().sizes, 2u);
  EXPECT_EQ(env.counts().locks, 1u);

  rooms.SetOrder("ROOM");
  ASSERT_TRUE(rooms.Seek(Value::Character("101")));  // reads the tag's page once
  env.Reset();
  ASSERT_TRUE(rooms.Seek(Value::Character("103")));
  // The index lock, its change counter (nothing changed: no page is read again), the record,
  // the unlock.
  EXPECT_EQ(env.counts().Total(), 4u);

  env.Reset();
  Cursor again(path);  // the same table by the same path: shared, not reopened, not looked up
  again.SetOrder("ROOM");
  EXPECT_EQ(env.counts().Total(), 0u);
  // The seek repositions, so the first record the cursor was opened on is never read: the seek
  // costs what the first cursor's did.
  ASSERT_TRUE(again.Seek(Value::Character("102")));
  EXPECT_EQ(env.counts().Total(), 4u);
}

TEST(FileCallsTest, AnotherSpellingOfAnOpenTableIsLookedUpAndFindsTheSameTable) {
  TempDir dir;
  const std::string path = MakeRooms(dir);
  Cursor first(path);
  CountingEnv env;
  ScopedEnv installed(env);
  struct Case {
    std::string path;
    bool looked_up;  // a spelling not yet seen; a system that ignores case may need one call less
  };
  const Case cases[] = {
      {path, false},
      {dir.File("ROOMS"), false},  // the same path once ".DBF" is added
      {dir.File("rooms.dbf"), true},
      {dir.File("rooms.dbf"), false},  // found by that spelling now
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    env.Reset();
    Cursor again(c.path);
    EXPECT_EQ(&again.table(), &first.table());
    EXPECT_EQ(env.counts().look_ups > 0, c.looked_up);
    EXPECT_EQ(env.counts().Total(), env.counts().look_ups);
  }
}

}  // namespace
}  // namespace xbase
