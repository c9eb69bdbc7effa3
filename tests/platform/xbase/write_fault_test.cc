// An append that splits index pages, with each of its writes failing in turn (an error, a short
// write, a full disk): the append reports the failure, and the table either verifies sound or
// verify names the damage and a reindex repairs it. Later appends keep the table sound.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/xbase/cursor.h"
#include "platform/xbase/error.h"
#include "platform/xbase/julian_date.h"
#include "platform/xbase/table_maintenance.h"
#include "tests/support/fault_env.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace xbase {
namespace {

using testing_support::FaultEnv;
using testing_support::FaultName;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteFault;

constexpr const char* kFiles[] = {"STOCK.DBF", "STOCK.CDX"};

std::string Code(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "K%05d", n);
  return text;
}

// Record n: its code, an amount that runs against the codes, a date in steps of three days.
void AppendRecord(Cursor& cursor, int n) {
  if (!cursor.Append()) throw Error(ErrorKind::kLock, "", "append refused");
  cursor.Put("CODE", Value::Character(Code(n)));
  cursor.Put("AMOUNT", Value::Numeric(100000 - n * 7.25));
  cursor.Put("DAY", Value::Date(JulianDay(2024, 1, 1) + (n * 3) % 400));
  cursor.Unlock();
}

std::vector<std::string> Problems(const std::string& path) {
  std::vector<std::string> problems;
  for (const VerifyReport& r : Verify(path)) {
    for (const std::string& p : r.problems) problems.push_back(r.tag + ": " + p);
  }
  return problems;
}

// Records 1..count are all found by their codes.
void ExpectFound(const std::string& path, int count, const std::string& context) {
  Cursor cursor(path);
  cursor.SetOrder("CODE");
  for (int n = 1; n <= count; ++n) {
    EXPECT_TRUE(cursor.Seek(Value::Character(Code(n)))) << context << " " << Code(n);
  }
}

// A table with three tags holding records 1..count; returns the index file's size after each
// append.
std::vector<uintmax_t> MakeTable(const TempDir& dir, int count) {
  const std::string path = dir.File(kFiles[0]);
  CreateTable(path, {{"CODE", 'C', 10}, {"AMOUNT", 'N', 12, 2}, {"DAY", 'D', 8}},
              {{"CODE", "CODE", ""}, {"AMOUNT", "AMOUNT", ""}, {"DAYCODE", "DTOS(DAY)+CODE", ""}});
  Cursor cursor(path);
  std::vector<uintmax_t> index_sizes;
  for (int n = 1; n <= count; ++n) {
    AppendRecord(cursor, n);
    index_sizes.push_back(std::filesystem::file_size(dir.File(kFiles[1])));
  }
  return index_sizes;
}

class WriteFaultTest : public ::testing::Test {
 protected:
  // A table with three tags, and the number of records after which the next append makes the
  // index file grow: that append splits a page.
  static void SetUpTestSuite() {
    TempDir scratch;
    std::vector<uintmax_t> sizes = MakeTable(scratch, 400);
    for (size_t i = 2; i < sizes.size() && splitting_append_ == 0; ++i) {
      if (sizes[i] > sizes[i - 1]) splitting_append_ = static_cast<int>(i) + 1;
    }
    template_dir_ = new TempDir;
    MakeTable(*template_dir_, splitting_append_ - 1);
  }
  static void TearDownTestSuite() {
    delete template_dir_;
    template_dir_ = nullptr;
  }

  std::string FreshTable() {
    for (const char* name : kFiles) {
      testing_support::CopyFileOver(template_dir_->File(name), dir_.File(name));
    }
    return dir_.File(kFiles[0]);
  }

  static inline TempDir* template_dir_ = nullptr;
  static inline int splitting_append_ = 0;
  TempDir dir_;
};

TEST_F(WriteFaultTest, EachWriteOfASplittingAppendFailsCleanlyOrLeavesReportedDamage) {
  const int n = splitting_append_;
  FaultEnv env;
  for (WriteFault fault : {WriteFault::kError, WriteFault::kShortWrite, WriteFault::kDiskFull}) {
    bool completed = false;
    for (int write = 1; !completed && write < 100; ++write) {
      const std::string context =
          std::string(FaultName(fault)) + " at write " + std::to_string(write);
      const std::string path = FreshTable();
      bool failed = false;
      {
        ScopedEnv installed(env);
        env.Arm(write, fault);
        try {
          Cursor cursor(path);
          AppendRecord(cursor, n);
        } catch (const Error& e) {
          failed = true;
          EXPECT_EQ(e.kind(), ErrorKind::kIo) << context << ": " << e.what();
        }
        completed = !env.fired();
      }
      // Reaching the armed write and reporting success would claim what was not written.
      EXPECT_EQ(failed, env.fired()) << context;
      if (completed) break;
      SCOPED_TRACE(context);

      // The record either never came to be or is whole; damage only as verify reports it.
      if (!Problems(path).empty()) Reindex(path);
      EXPECT_EQ(Problems(path), std::vector<std::string>{}) << context;
      Cursor cursor(path, {.hide_deleted = false});
      const int count = static_cast<int>(cursor.RecCount());
      cursor.Close();
      EXPECT_TRUE(count == n - 1 || count == n) << context << ": " << count << " records";
      ExpectFound(path, n - 1, context);

      // What a later station writes finds a sound index, free list included.
      Cursor later(path);
      for (int more = count + 1; more <= count + 40; ++more) AppendRecord(later, more);
      later.Close();
      EXPECT_EQ(Problems(path), std::vector<std::string>{}) << context << ", then 40 appends";
    }
    EXPECT_TRUE(completed) << FaultName(fault) << ": the append never got past its writes";
  }
}

}  // namespace
}  // namespace xbase
