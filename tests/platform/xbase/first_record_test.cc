// A new cursor reads the record it starts on only when something needs it, and then shows what
// reading it at the open would have shown: the first visible record in physical order, whatever
// order was set since; the end of file at once (and its beginning) for a table with none.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/xbase/cursor.h"
#include "platform/xbase/error.h"
#include "platform/xbase/table_maintenance.h"
#include "tests/support/temp_dir.h"

namespace xbase {
namespace {

using testing_support::TempDir;

// ROOMS.DBF holding `rooms` in this physical order ("101*": room 101, deleted), with a tag on
// the room number.
std::string MakeRooms(const TempDir& dir, const std::vector<std::string>& rooms) {
  const std::string path = dir.File("ROOMS.DBF");
  CreateTable(path, {{"ROOM", 'C', 6}}, {{"ROOM", "ROOM", ""}});
  Cursor c(path, {ShareMode::kExclusive, false, false});
  for (const std::string& room : rooms) {
    c.Append();
    c.Put("ROOM", Value::Character(room.substr(0, 3)));
    if (room.ends_with('*')) c.Delete();
  }
  c.Commit();
  return path;
}

// What a cursor shows after an operation: where it stands and the operation's own answer.
struct Seen {
  uint32_t recno = 0;
  bool eof = false, bof = false, deleted = false;
  std::string room, answer;
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << "recno " << s.recno << (s.eof ? " eof" : "") << (s.bof ? " bof" : "")
             << (s.deleted ? " deleted" : "") << " room '" << s.room << "' answer '" << s.answer
             << "'";
}

struct Operation {
  const char* name;
  std::function<std::string(Cursor&)> run;  // its answer
};

const Operation kOperations[] = {
    {"Get", [](Cursor& c) { return c.Get("ROOM").str; }},
    {"RecNo", [](Cursor& c) { return std::to_string(c.RecNo()); }},
    {"Eof", [](Cursor& c) { return std::to_string(c.Eof()); }},
    {"Bof", [](Cursor& c) { return std::to_string(c.Bof()); }},
    {"Deleted", [](Cursor& c) { return std::to_string(c.Deleted()); }},
    {"Raw", [](Cursor& c) { return std::string(c.Raw(0)); }},
    {"Skip forward",
     [](Cursor& c) {
       c.Skip(1);
       return std::string();
     }},
    {"Skip back",
     [](Cursor& c) {
       c.Skip(-1);
       return std::string();
     }},
    {"Skip none",
     [](Cursor& c) {
       c.Skip(0);
       return std::string();
     }},
    {"RLock", [](Cursor& c) { return std::to_string(c.RLock()); }},
    {"ReadRun",
     [](Cursor& c) {
       std::vector<RunRecord> run;
       return std::to_string(c.ReadRun("", 10, run));
     }},
    {"FLock and Put",
     [](Cursor& c) {
       c.FLock();
       c.Put("ROOM", Value::Character("999"));
       c.Commit();
       return std::string();
     }},
    {"FLock and Delete",
     [](Cursor& c) {
       c.FLock();
       c.Delete();
       c.Commit();
       return std::string();
     }},
};

Seen RunAndLook(Cursor& c, const Operation& op) {
  Seen seen;
  try {
    seen.answer = op.run(c);
  } catch (const Error& e) {
    seen.answer = "error " + std::to_string(static_cast<int>(e.kind()));
  }
  seen.recno = c.RecNo();
  seen.eof = c.Eof();
  seen.bof = c.Bof();
  seen.deleted = c.Deleted();
  seen.room = c.Get("ROOM").str;
  return seen;
}

struct Case {
  std::vector<std::string> rooms;
  bool hide_deleted;
  // Where the cursor starts.
  uint32_t recno;
  bool at_end;  // end of file and beginning of file
  const char* room;
};

const Case kCases[] = {
    {{"103", "101", "102"}, true, 1, false, "103"},  // out of key order
    {{"103*", "101*", "102"}, true, 3, false, "102"},
    {{"103*", "101*", "102"}, false, 1, false, "103"},
    {{"101*", "102*"}, true, 3, true, ""},
    {{}, true, 1, true, ""},
};

// The case as a trace line: "103* 101* 102, deleted hidden".
std::string Describe(const Case& c) {
  std::string text;
  for (const std::string& room : c.rooms) text += room + " ";
  return (text.empty() ? "empty " : text) + (c.hide_deleted ? "deleted hidden" : "deleted shown");
}

TEST(FirstRecordTest, TheFirstReadShowsTheFirstVisibleRecordInPhysicalOrder) {
  for (const Case& c : kCases) {
    for (const char* order : {"", "ROOM"}) {
      SCOPED_TRACE(Describe(c) + ", order '" + order + "'");
      TempDir dir;
      Cursor cursor(MakeRooms(dir, c.rooms), {ShareMode::kShared, false, c.hide_deleted});
      cursor.SetOrder(order);
      const std::string room = cursor.Get("ROOM").str;
      EXPECT_EQ(room.substr(0, room.find_last_not_of(' ') + 1), c.room);
      EXPECT_EQ(cursor.RecNo(), c.recno);
      EXPECT_EQ(cursor.Eof(), c.at_end);
      EXPECT_EQ(cursor.Bof(), c.at_end);
    }
  }
}

TEST(FirstRecordTest, EveryOperationOnANewCursorSeesWhatAReadAtTheOpenWouldHaveShown) {
  for (const Case& c : kCases) {
    for (const char* order : {"", "ROOM"}) {
      for (const Operation& op : kOperations) {
        SCOPED_TRACE(Describe(c) + ", order '" + order + "', " + op.name);
        const CursorOptions options{ShareMode::kShared, false, c.hide_deleted};
        TempDir lazy_dir, eager_dir;
        Cursor lazy(MakeRooms(lazy_dir, c.rooms), options);
        Cursor eager(MakeRooms(eager_dir, c.rooms), options);
        eager.GoTop();  // what every cursor did when it was opened
        lazy.SetOrder(order);
        eager.SetOrder(order);
        EXPECT_EQ(RunAndLook(lazy, op), RunAndLook(eager, op));
      }
    }
  }
}

TEST(FirstRecordTest, RepositioningFirstNeverReadsTheStartingRecord) {
  // A starting record read late would show through what the repositioning left.
  TempDir dir;
  const std::string path = MakeRooms(dir, {"103", "101", "102"});
  struct Move {
    const char* name;
    std::function<void(Cursor&)> run;
    uint32_t recno;
    bool eof;
  };
  const Move moves[] = {
      {"Seek", [](Cursor& c) { c.Seek(Value::Character("102")); }, 3, false},
      {"Seek missing", [](Cursor& c) { c.Seek(Value::Character("999")); }, 4, true},
      {"GoTop in tag order", [](Cursor& c) { c.GoTop(); }, 2, false},
      {"GoBottom in tag order", [](Cursor& c) { c.GoBottom(); }, 1, false},
      {"GoTo", [](Cursor& c) { c.GoTo(2); }, 2, false},
      {"GoTo past the end", [](Cursor& c) { c.GoTo(9); }, 4, true},
  };
  for (const Move& move : moves) {
    SCOPED_TRACE(move.name);
    Cursor c(path);
    c.SetOrder("ROOM");
    move.run(c);
    EXPECT_EQ(c.RecNo(), move.recno);
    EXPECT_EQ(c.Eof(), move.eof);
    EXPECT_FALSE(c.Bof());
  }
}

}  // namespace
}  // namespace xbase
