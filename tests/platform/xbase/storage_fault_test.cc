// What the engine makes of a lost file server: the system's codes sorted into "unreachable",
// "disk full" and the rest; a look-up that cannot reach the share is no "no such table"; and once
// the tables are forgotten, an open after the server's return reaches new files while the
// tables opened before keep failing.
#include <gtest/gtest.h>

#include "platform/xbase/cursor.h"
#include "platform/xbase/env.h"
#include "platform/xbase/error.h"
#include "platform/xbase/table.h"
#include "platform/xbase/table_maintenance.h"
#include "tests/support/fault_env.h"
#include "tests/support/file_server_env.h"
#include "tests/support/temp_dir.h"

namespace xbase {
namespace {

TEST(StorageFaultTest, SortsTheSystemsCodes) {
  const struct {
    const char* name;
    Error error;
    StorageFault fault;
  } cases[] = {
      {"lost share on a read",
       Error(ErrorKind::kIo, "T.DBF", "read", OsCodeOf(StorageFault::kUnreachable)),
       StorageFault::kUnreachable},
      {"lost share on an open",
       Error(ErrorKind::kOpen, "T.DBF", "open", OsCodeOf(StorageFault::kUnreachable)),
       StorageFault::kUnreachable},
      {"full disk", Error(ErrorKind::kIo, "T.DBF", "write", OsCodeOf(StorageFault::kDiskFull)),
       StorageFault::kDiskFull},
      {"missing file", Error(ErrorKind::kOpen, "T.DBF", "open", 2), StorageFault::kNone},
      {"sharing violation", Error(ErrorKind::kSharingViolation, "T.DBF", "in use", 32),
       StorageFault::kNone},
      {"damaged file with a code",
       Error(ErrorKind::kCorrupt, "T.DBF", "bad", OsCodeOf(StorageFault::kUnreachable)),
       StorageFault::kNone},
      {"no code", Error(ErrorKind::kIo, "T.DBF", "short read"), StorageFault::kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(StorageFaultOf(c.error), c.fault) << c.name;
}

TEST(StorageFaultTest, TablesOpenedBeforeTheServerWentAwayStayDeadNewOpensWork) {
  testing_support::TempDir dir;
  const std::string path = dir.File("ROOMS.DBF");
  CreateTable(path, {{"ROOM", 'C', 6}}, {{"ROOM", "ROOM", ""}});
  testing_support::FileServerEnv server;
  testing_support::ScopedEnv installed(server);
  Cursor before(path);

  server.GoAway();
  const auto fault_of = [](const auto& action) {
    try {
      action();
    } catch (const Error& e) {
      return StorageFaultOf(e);
    }
    return StorageFault::kNone;
  };
  EXPECT_EQ(fault_of([&] { before.Append(); }), StorageFault::kUnreachable);
  // A name that cannot be looked up is not a missing table.
  ForgetOpenTables();
  EXPECT_EQ(fault_of([&] { Cursor(dir.File("OTHER.DBF")); }), StorageFault::kUnreachable);

  server.Return();
  Cursor after(path);
  after.Append();
  after.Put("ROOM", Value::Character("101"));
  after.Commit();
  EXPECT_EQ(after.RecCount(), 1u);
  EXPECT_EQ(fault_of([&] {
              before.GoTop();
              before.Get("ROOM");
            }),
            StorageFault::kUnreachable);
}

}  // namespace
}  // namespace xbase
