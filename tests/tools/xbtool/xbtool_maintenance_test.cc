// The monthly routine of hotel IT on LOG_XML: purge old records while the program keeps
// appending (nothing new is lost), then pack; and what purge refuses.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "platform/xbase/cursor.h"
#include "platform/xbase/julian_date.h"
#include "platform/xbase/table_maintenance.h"
#include "tests/support/child_role.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/xbtool/run_xbtool.h"

namespace {

using xbase::Cursor;
using xbase::Value;

constexpr int kOldRecords = 1500;
constexpr int kNewRecords = 1500;

// A request log as the program keeps it.
std::string MakeLog(const testing_support::TempDir& dir) {
  const std::string path = dir.File("LOG_XML.DBF");
  xbase::CreateTable(path, {{"INFO", 'M', 10}, {"FECHA", 'D', 8}, {"HORA", 'C', 8}},
                     {{"LOG_XML", "DTOS(FECHA)+HORA", ""}});
  Cursor log(path);
  for (int i = 0; i < kOldRecords; ++i) {
    EXPECT_TRUE(log.Append());
    log.Put("INFO", Value::Character("<old request " + std::to_string(i) + "/>"));
    log.Put("FECHA", Value::Date(xbase::JulianDay(2024, 1 + i % 2, 1 + i % 28)));
    log.Put("HORA", Value::Character("08:00:00"));
    log.Unlock();
  }
  return path;
}

// Appends as the program does, dated 10 March 2024 (args: table, signal folder); says when it
// has the table open.
ZV_CHILD_ROLE(Appender) {
  Cursor log(args[0]);
  testing_support::TouchFile(args[1] + "/appending");
  for (int i = 0; i < kNewRecords; ++i) {
    while (!log.Append()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    log.Put("INFO", Value::Character("<new request " + std::to_string(i) + "/>"));
    log.Put("FECHA", Value::Date(xbase::JulianDay(2024, 3, 10)));
    log.Put("HORA", Value::Character("09:00:00"));
    log.Unlock();
  }
  return 0;
}

TEST(XbtoolMaintenanceTest, PurgeWhileTheProgramAppendsLosesNoNewRecordAndPackKeepsThem) {
  testing_support::TempDir dir;
  const std::string path = MakeLog(dir);
  auto appender = testing_support::StartChild("Appender", {path, dir.path().string()});
  ASSERT_TRUE(testing_support::WaitForFile(dir.File("appending")));
  int code = -1;
  const std::string out =
      RunXbtool({"purge", path, "--field", "FECHA", "--before", "20240301"}, "", &code);
  ASSERT_EQ(appender->Wait(), 0);
  EXPECT_EQ(code, 0) << out;
  EXPECT_EQ(out, path + ": " + std::to_string(kOldRecords) + " records flagged deleted\n");

  int live = 0, deleted = 0;
  {
    Cursor log(path, {xbase::ShareMode::kShared, true, false});
    for (log.GoTop(); !log.Eof(); log.Skip(1)) {
      const bool is_new = log.Get("INFO").str.starts_with("<new");
      EXPECT_EQ(log.Deleted(), !is_new) << log.RecNo();
      (log.Deleted() ? deleted : live) += 1;
    }
  }
  EXPECT_EQ(live, kNewRecords);
  EXPECT_EQ(deleted, kOldRecords);
  EXPECT_EQ(RunXbtool({"verify", path}, "", &code), path + " LOG_XML: ok\n");

  const std::string packed = RunXbtool({"pack", path}, "", &code);
  EXPECT_TRUE(packed.starts_with(path + ": 1500 of 3000 records kept; memo file ")) << packed;
  EXPECT_EQ(code, 0);
  EXPECT_EQ(RunXbtool({"verify", path}, "", &code), path + " LOG_XML: ok\n");
  Cursor log(path, {xbase::ShareMode::kShared, true, false});
  EXPECT_EQ(log.RecCount(), static_cast<uint32_t>(kNewRecords));
}

// What a monthly scheduled task runs: the cut-off counts back from today.
TEST(XbtoolMaintenanceTest, PurgeOlderThanDaysCountsBackFromToday) {
  testing_support::TempDir dir;
  const std::string path = MakeLog(dir);
  const std::time_t now = std::time(nullptr);
  const std::tm today = *std::localtime(&now);
  const int64_t days = xbase::JulianDay(today.tm_year + 1900, today.tm_mon + 1, today.tm_mday) -
                       xbase::JulianDay(2024, 2, 1);
  int code = -1;
  const std::string out = RunXbtool(
      {"purge", path, "--field", "FECHA", "--older-than", std::to_string(days)}, "", &code);
  EXPECT_EQ(code, 0) << out;
  // The January half of the old records lies before 1 February.
  EXPECT_EQ(out, path + ": " + std::to_string(kOldRecords / 2) + " records flagged deleted\n");
}

TEST(XbtoolMaintenanceTest, PurgeRefusesWhatItCannotDoAndChangesNothing) {
  testing_support::TempDir dir;
  const std::string path = MakeLog(dir);
  const std::string before = ReadFileBytes(path);
  const std::vector<std::string> refused[] = {
      {"purge", path, "--field", "FECHA", "--before", "20240230"},   // no such day
      {"purge", path, "--field", "FECHA", "--before", "2024031"},    // not YYYYMMDD
      {"purge", path, "--field", "HORA", "--before", "20240301"},    // not a date field
      {"purge", path, "--field", "NOPE", "--before", "20240301"},    // no such field
      {"purge", path, "--before", "20240301"},                       // no field named
      {"purge", path, "--field", "FECHA", "--older-than", "-5"},     // not a number of days
      {"purge", path, "--field", "FECHA", "--older-than", "99999"},  // past 100 years
      {"purge", path, "--field", "FECHA", "--before", "20240301", "--older-than", "5"},  // both
      {"pack", dir.File("MISSING")},  // no such table
  };
  for (const auto& args : refused) {
    int code = -1;
    const std::string out = RunXbtool(args, "", &code);
    EXPECT_EQ(code, 2) << args[3] << ": " << out;
  }
  EXPECT_EQ(ReadFileBytes(path), before);
}

}  // namespace
