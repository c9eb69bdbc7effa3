// Keeping records for tables that cannot be written: every record comes back as kept, in order,
// once; a replay cut short goes on where it stopped, also after a restart; torn and damaged bytes
// are skipped without losing the records around them; records wait for a missing table.
#include "lib/data/record_spool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/lib/data/data_fixture.h"
#include "tests/support/file_bytes.h"

namespace {

using data::RecordSpool;
using data::SpooledRecord;
using testing_support::ReadFileBytes;
using testing_support::Text;

using namespace std::string_literals;

SpooledRecord LogRecord(const std::string& info) {
  return {"LOG_XML", {{"INFO", Text(info)}, {"FECHA", xbase::Value::Date(2460311)}}};
}

class RecordSpoolTest : public testing_support::DataFixture {
 protected:
  std::string SpoolPath() const { return dir_.File("ziruvuz.spool"); }

  void KeepAll(const std::vector<SpooledRecord>& records) {
    RecordSpool spool(SpoolPath());
    for (const SpooledRecord& record : records) spool.Keep(record);
  }
  // Replays through a new spool object, as the program does after a restart.
  std::vector<SpooledRecord> ReplayAll() {
    std::vector<SpooledRecord> replayed;
    RecordSpool(SpoolPath()).Replay([&](const SpooledRecord& r) { replayed.push_back(r); });
    return replayed;
  }
  // The bytes Keep writes for `record`, kept aside in a spool of their own.
  std::string FrameOf(const SpooledRecord& record) {
    const std::string scratch = dir_.File("scratch.spool");
    RecordSpool(scratch).Keep(record);
    std::string bytes = ReadFileBytes(scratch);
    std::filesystem::remove(scratch);
    return bytes;
  }
  void AddBytes(const std::string& bytes) {
    std::ofstream(SpoolPath(), std::ios::binary | std::ios::app) << bytes;
  }
  bool SpoolFilesLeft() const {
    return std::filesystem::exists(SpoolPath()) ||
           std::filesystem::exists(SpoolPath() + ".replayed");
  }
};

TEST_F(RecordSpoolTest, EveryValueComesBackAsKeptInOrderAndTheFilesGo) {
  const std::vector<SpooledRecord> kept = {
      {"ERROR",
       {{"FECHA", xbase::Value::Date(2460311)},
        {"HORA", Text("23:59:59")},
        {"DESCRIP", Text("")},
        // CR/LF, NUL, high bytes and the spool's own frame mark inside a value.
        {"DETALLE", Text("line 1\r\nline 2\0tail\xFF\xA5ZVR\n"s)}}},
      {"LOG_XML", {}},
      {"NUMBERS",
       {{"AMOUNT", xbase::Value::Numeric(-1234.5678)},
        {"TINY", xbase::Value::Numeric(1e-300)},
        {"ZERO", xbase::Value::Numeric(0)},
        {"NO_DATE", xbase::Value::Date(0)},
        {"YES", xbase::Value::Logical(true)},
        {"NO", xbase::Value::Logical(false)}}},
      LogRecord(std::string(100000, '\0') + "<xml/>"),
  };
  KeepAll(kept);
  EXPECT_EQ(RecordSpool(SpoolPath()).Pending(), kept.size());

  EXPECT_EQ(ReplayAll(), kept);
  EXPECT_EQ(RecordSpool(SpoolPath()).Pending(), 0u);
  EXPECT_FALSE(SpoolFilesLeft());
  EXPECT_TRUE(ReplayAll().empty());
}

TEST_F(RecordSpoolTest, AReplayStoppedByAFailingAppendGoesOnWhereItStoppedAfterARestart) {
  KeepAll({LogRecord("1"), LogRecord("2"), LogRecord("3"), LogRecord("4")});
  std::vector<std::string> written;
  auto append_failing_on = [&written](const std::string& failing) {
    return [&written, failing](const SpooledRecord& record) {
      const std::string info = record.fields[0].second.str;
      if (info == failing) throw std::runtime_error("the table cannot be reached");
      written.push_back(info);
    };
  };

  EXPECT_EQ(RecordSpool(SpoolPath()).Replay(append_failing_on("3")), 2u);
  EXPECT_EQ(RecordSpool(SpoolPath()).Pending(), 2u);
  RecordSpool(SpoolPath()).Keep(LogRecord("5"));  // kept while the table is still unreachable
  EXPECT_EQ(RecordSpool(SpoolPath()).Replay(append_failing_on("3")), 0u);
  EXPECT_EQ(RecordSpool(SpoolPath()).Replay(append_failing_on("none")), 3u);

  EXPECT_EQ(written, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_FALSE(SpoolFilesLeft());
}

// The error of a failed append is logged, which keeps a record in the spool being replayed.
TEST_F(RecordSpoolTest, ARecordKeptDuringAReplayWaitsForTheNextOne) {
  KeepAll({LogRecord("1")});
  RecordSpool spool(SpoolPath());
  EXPECT_EQ(spool.Replay([&spool](const SpooledRecord&) { spool.Keep(LogRecord("error")); }), 1u);
  EXPECT_EQ(spool.Pending(), 1u);
  EXPECT_EQ(ReplayAll(), std::vector<SpooledRecord>{LogRecord("error")});
}

// A process that died while writing a record left part of it; Keep went on after it.
TEST_F(RecordSpoolTest, ATornRecordIsSkippedAndLaterRecordsCount) {
  const std::string torn = FrameOf(LogRecord("torn\r\n"));
  for (size_t cut :
       {size_t{1}, size_t{4}, size_t{11}, size_t{12}, torn.size() / 2, torn.size() - 1}) {
    SCOPED_TRACE(cut);
    KeepAll({LogRecord("before")});
    AddBytes(torn.substr(0, cut));
    EXPECT_EQ(RecordSpool(SpoolPath()).Pending(), 1u);
    KeepAll({LogRecord("after")});
    EXPECT_EQ(RecordSpool(SpoolPath()).Pending(), 2u);
    EXPECT_EQ(ReplayAll(), (std::vector<SpooledRecord>{LogRecord("before"), LogRecord("after")}));
    EXPECT_FALSE(SpoolFilesLeft());
  }
}

TEST_F(RecordSpoolTest, DamagedBytesAreSkippedWithoutLosingTheRecordsAround) {
  const std::string first = FrameOf(LogRecord("first"));
  const std::string second = FrameOf(LogRecord("second"));
  const std::string mark = first.substr(0, 4);
  auto flipped = [](std::string bytes, size_t at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x40);
    return bytes;
  };
  const std::vector<SpooledRecord> only_second = {LogRecord("second")};
  const struct {
    const char* name;
    std::string bytes;
    std::vector<SpooledRecord> expected;
  } cases[] = {
      {"a changed byte in the value", flipped(first, first.size() - 3) + second, only_second},
      {"a changed length", flipped(first, 5) + second, only_second},
      {"a length past the end", mark + "\xFF\xFF\xFF\x7F" + "crc." + second, only_second},
      {"garbage before", "\x01\x02" + mark + mark + second, only_second},
      {"garbage only", std::string(64, '\xA5'), {}},
      {"no file", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.bytes.empty()) AddBytes(c.bytes);
    EXPECT_EQ(RecordSpool(SpoolPath()).Pending(), c.expected.size());
    EXPECT_EQ(ReplayAll(), c.expected);
    EXPECT_FALSE(SpoolFilesLeft());
  }
}

// A replay that died after writing the last record but before removing the spool's files.
TEST_F(RecordSpoolTest, LeftoversOfAnInterruptedCleanUpNeitherRepeatNorHideRecords) {
  KeepAll({LogRecord("1")});
  std::ofstream(SpoolPath() + ".replayed", std::ios::binary) << "+";
  EXPECT_EQ(RecordSpool(SpoolPath()).Pending(), 0u);
  EXPECT_TRUE(ReplayAll().empty());
  EXPECT_FALSE(SpoolFilesLeft());

  // The spool was removed, its marks were not.
  std::ofstream(SpoolPath() + ".replayed", std::ios::binary) << "++";
  KeepAll({LogRecord("new")});
  EXPECT_EQ(RecordSpool(SpoolPath()).Pending(), 1u);
  EXPECT_EQ(ReplayAll(), std::vector<SpooledRecord>{LogRecord("new")});
}

TEST_F(RecordSpoolTest, AFileThatCannotBeWrittenIsNamedInTheError) {
  const std::string path = dir_.File("missing") + "/ziruvuz.spool";
  try {
    RecordSpool(path).Keep(LogRecord("1"));
    FAIL() << "Keep wrote to a missing folder";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
  EXPECT_EQ(RecordSpool(path).Pending(), 0u);
}

// Records wait in the spool while their table is missing and reach it once it is back.
TEST_F(RecordSpoolTest, RecordsReachTheirTableOnceItIsBack) {
  const SpooledRecord record = {"LOG_XML",
                                {{"INFO", Text("<req>\r\n\0</req>"s)},
                                 {"FECHA", xbase::Value::Date(2460311)},
                                 {"HORA", Text("08:15:00")}}};
  KeepAll({record});
  EXPECT_EQ(RecordSpool(SpoolPath()).Replay(data::ApplyToTable), 0u);
  EXPECT_EQ(RecordSpool(SpoolPath()).Pending(), 1u);

  Create("LOG_XML");
  EXPECT_EQ(RecordSpool(SpoolPath()).Replay(data::ApplyToTable), 1u);
  xbase::Cursor log(TablePath("LOG_XML"));
  ASSERT_EQ(log.RecCount(), 1u);
  log.GoTo(1);
  for (const auto& [field, value] : record.fields) EXPECT_EQ(log.Get(field), value) << field;
  EXPECT_TRUE(log.FLock());  // the append left no lock behind
}

}  // namespace
