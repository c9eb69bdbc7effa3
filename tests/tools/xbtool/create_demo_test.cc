// xbtool create-demo: every table of the layouts, sound indexes, and the data the exchange needs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "lib/data/schema/layout.h"
#include "lib/data/schema/layout_check.h"
#include "platform/xbase/cursor.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

// Starts xbtool at XBTOOL_PATH as a separate process and keeps only the exit status, so a failing
// step shows as a nonzero code with no output.
int RunXbtool(const std::vector<std::string>& args) {
  return testing_support::RunProgram(XBTOOL_PATH, args).status;
}

// Walks from GoTop to Eof one record at a time, so the count is what the cursor lets through, not
// the count in the table header; the cursor is left at Eof.
int CountVisible(xbase::Cursor& cursor) {
  int n = 0;
  for (cursor.GoTop(); !cursor.Eof(); cursor.Skip(1)) ++n;
  return n;
}

TEST(CreateDemoTest, WritesEveryTableAndPassesVerify) {
  testing_support::TempDir dir;
  const std::string bases = dir.File("BASES");
  ASSERT_EQ(RunXbtool({"create-demo", bases, "--date", "20240315"}), 0);
  EXPECT_EQ(RunXbtool({"verify", bases}), 0);
  // CheckLayout returns an empty string when a table's fields match its layout; streaming the name
  // shows which table failed.
  for (const schema::TableLayout& layout : schema::Layouts()) {
    xbase::Cursor table(bases + "/" + layout.name);
    EXPECT_EQ(schema::CheckLayout(layout.name, table.fields()), "") << layout.name;
  }
  // A second run refuses to overwrite the tables.
  EXPECT_NE(RunXbtool({"create-demo", bases}), 0);

  xbase::Cursor stays(bases + "/DET_RES2");
  // Under tag DET_RS30 a partial key is sought: the HTL01 prefix followed by 1 must be found, the
  // same prefix with 0 in that place must not.
  stays.SetOrder("DET_RS30");
  EXPECT_TRUE(stays.Seek(xbase::Value::Character("HTL01          1101")));
  EXPECT_FALSE(stays.Seek(xbase::Value::Character("HTL01          0101")));
  int in_house = 0;
  // Each Seek lands on the first key with the business prefix, and the loop stops at the first
  // record whose ESTADO is not 1 or at Eof. It relies on the tag order keeping those records
  // together.
  for (const char* business : {"HTL01          1", "HTL02          1"}) {
    for (stays.Seek(xbase::Value::Character(business));
         !stays.Eof() && stays.Get("ESTADO").num == 1; stays.Skip(1)) {
      ++in_house;
    }
  }
  EXPECT_EQ(in_house, 40);

  xbase::Cursor settings(bases + "/F_DIZU");
  // Only the first characters are compared because a character field comes back padded with spaces
  // to its width.
  EXPECT_EQ(settings.Get("IP_ADDR").str.substr(0, 9), "127.0.0.1");
  EXPECT_EQ(settings.Get("IP_PORT").num, 7100);
  xbase::Cursor mail(bases + "/DEFMAIL");
  EXPECT_EQ(mail.Get("NEGOCIO_H").str.substr(0, 5), "HTL01");
  xbase::Cursor users(bases + "/U_DIZU");
  EXPECT_GE(CountVisible(users), 2);
  xbase::Cursor lines(bases + "/DET_FOL");
  int payments = 0, voided = 0;
  // Each comparison adds 0 or 1, so one scan counts payment lines and voided lines together.
  for (lines.GoTop(); !lines.Eof(); lines.Skip(1)) {
    payments += lines.Get("PAGO").num == 1;
    voided += lines.Get("VOID").num == 1;
  }
  EXPECT_GT(payments, 0);
  EXPECT_GT(voided, 0);
}

}  // namespace
