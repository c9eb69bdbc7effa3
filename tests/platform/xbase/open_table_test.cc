// A table this process has open is found again by the path it was opened by without asking the
// system; what must still decide is asked: the current folder for a relative path, the modes of
// the open table, and the files a swap put behind the path.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "platform/xbase/cursor.h"
#include "platform/xbase/error.h"
#include "platform/xbase/table_maintenance.h"
#include "platform/xbase/table_swap.h"
#include "tests/support/temp_dir.h"

namespace xbase {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// `dbf_path`: a table with one record holding `room`.
void MakeRoom(const std::string& dbf_path, const char* room) {
  CreateTable(dbf_path, {{"ROOM", 'C', 6}}, {{"ROOM", "ROOM", ""}});
  Cursor c(dbf_path, {ShareMode::kExclusive, false, true});
  c.Append();
  c.Put("ROOM", Value::Character(room));
  c.Commit();
}

std::string RoomOf(Cursor& c) {
  c.GoTop();
  return c.Get("ROOM").str.substr(0, 3);
}

// Makes `folder` the current folder for the object's life.
class InFolder {
 public:
  explicit InFolder(const fs::path& folder) : previous_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~InFolder() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

TEST(OpenTableTest, ARelativePathNamesTheTableOfTheCurrentFolder) {
  TempDir first_dir, second_dir;
  MakeRoom(first_dir.File("ROOMS.DBF"), "101");
  MakeRoom(second_dir.File("ROOMS.DBF"), "201");
  std::optional<Cursor> first;
  {
    InFolder in(first_dir.path());
    first.emplace("ROOMS.DBF");
  }
  InFolder in(second_dir.path());
  Cursor second("ROOMS.DBF");  // the same words, another folder: another table
  EXPECT_NE(&second.table(), &first->table());
  EXPECT_EQ(RoomOf(second), "201");
  EXPECT_EQ(RoomOf(*first), "101");
}

TEST(OpenTableTest, ASecondOpenIsRefusedWhenTheModesConflictWhateverThePath) {
  struct Case {
    const char* name;
    CursorOptions open, again;
    std::optional<ErrorKind> refused;
  };
  const Case cases[] = {
      {"shared twice", {ShareMode::kShared, false}, {ShareMode::kShared, false}, std::nullopt},
      {"exclusive after shared",
       {ShareMode::kShared, false},
       {ShareMode::kExclusive, false},
       ErrorKind::kSharingViolation},
      {"shared after exclusive",
       {ShareMode::kExclusive, false},
       {ShareMode::kShared, false},
       ErrorKind::kSharingViolation},
      {"writable after read-only",
       {ShareMode::kShared, true},
       {ShareMode::kShared, false},
       ErrorKind::kReadOnly},
      {"read-only after writable",
       {ShareMode::kShared, false},
       {ShareMode::kShared, true},
       std::nullopt},
  };
  TempDir dir;
  const std::string path = dir.File("ROOMS.DBF");
  MakeRoom(path, "101");
  for (const Case& c : cases) {
    // The path it is open by, and a spelling that is looked up.
    for (const std::string& again_path : {path, dir.File("rooms.dbf")}) {
      SCOPED_TRACE(std::string(c.name) + ", again as " + again_path);
      Cursor open(path, c.open);
      try {
        Cursor again(again_path, c.again);
        EXPECT_FALSE(c.refused) << "opened";
        EXPECT_EQ(&again.table(), &open.table());
      } catch (const Error& e) {
        EXPECT_EQ(std::optional(e.kind()), c.refused) << e.what();
      }
    }
  }
}

TEST(OpenTableTest, APathFindsTheFilesNowThereOnceItsTableIsClosed) {
  TempDir dir;
  const std::string path = dir.File("ROOMS.DBF");
  MakeRoom(path, "101");
  {
    Cursor c(path);
    EXPECT_EQ(RoomOf(c), "101");
  }
  for (const char* ext : {".DBF", ".CDX"}) fs::remove(dir.File(std::string("ROOMS") + ext));
  MakeRoom(path, "201");
  Cursor c(path);
  EXPECT_EQ(RoomOf(c), "201");
}

TEST(OpenTableTest, AfterASwapThePathNamesTheNewFilesWhileTheOldAreStillOpen) {
  TempDir dir;
  const std::string path = dir.File("ROOMS.DBF");
  MakeRoom(path, "101");
  TableSwap swap(path);
  MakeRoom(swap.new_table_path(), "201");
  // Held to itself, as a pack holds the table it replaces.
  Cursor old(path, {ShareMode::kExclusive, false, true});
  swap.Commit();
  Cursor fresh(path);
  EXPECT_NE(&fresh.table(), &old.table());
  EXPECT_EQ(RoomOf(fresh), "201");
  EXPECT_EQ(RoomOf(old), "101");
}

}  // namespace
}  // namespace xbase
