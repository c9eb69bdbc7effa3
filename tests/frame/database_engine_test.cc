// The engine choice at start: local tables without ADS.DEF, the server with it, and the end of
// the program when no server serves the data folder; the warning when ADS.DEF asks for the
// server's proprietary locking, and the note it adds to refused opens.
#include "frame/database_engine.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/data/data_error.h"
#include "lib/data/database_server.h"
#include "lib/data/date_time.h"
#include "lib/data/wait_policy.h"
#include "lib/data/work_areas.h"
#include "lib/data/wtable.h"
#include "platform/clock/clock.h"
#include "platform/xbase/cursor.h"
#include "platform/xbase/env.h"
#include "platform/xbase/error.h"
#include "tests/frame/program_folder.h"
#include "tests/support/fault_env.h"
#include "tests/support/recording_event_sink.h"

namespace {

using frame::EngineChoice;

constexpr char kLockingNotice[] =
    "ADS.DEF line 23 asks for the server's proprietary locking; this interface needs compatible "
    "locking (line 23 \".F.\"): set it, or other stations' locks are not seen";
// Starts with a blank so it can follow a failure text directly; the tests build the expected tail
// as the failure text plus this note, or plus "" when no note is due.
constexpr char kRefusedOpenNote[] =
    " (ADS.DEF line 23 asks for proprietary locking, which keeps the files to the server; set it "
    "to \".F.\")";

// Refuses every open of a file that is there, as when the server keeps the tables to itself;
// finds and creates files as the platform does.
class RefusingEnv : public xbase::Env {
 public:
  // Throws an open error with EACCES for every path, whatever the share mode, while Create and
  // PathIdentity go to PlatformEnv. Files can still be found and made, but none can be opened.
  std::unique_ptr<xbase::OsFile> Open(const std::string& path, bool, xbase::ShareMode) override {
    throw xbase::Error(xbase::ErrorKind::kOpen, path, "cannot open: access denied", EACCES);
  }
  std::unique_ptr<xbase::OsFile> Create(const std::string& path) override {
    return xbase::PlatformEnv().Create(path);
  }
  std::optional<xbase::FileIdentity> PathIdentity(const std::string& path) override {
    return xbase::PlatformEnv().PathIdentity(path);
  }
};

// Adds WriteAdsDef on top of the program-folder fixture; dir_, WriteFile and boxes_ come from the
// base class.
class DatabaseEngineTest : public testing_support::ProgramFolderTest {
 protected:
  // ADS.DEF serving BASES, with `line23` as its line 23 (none: a four-line file).
  void WriteAdsDef(const std::optional<std::string>& line23) {
    std::vector<std::string> lines = {dir_.File("BASES"), "1", "0", "1"};
    if (line23) {
      lines.resize(22);
      lines.push_back(*line23);
    }
    std::string text;
    // Every line, the last included, ends in CR LF; the LF-only case further down shows that other
    // endings are not split into lines.
    for (const std::string& line : lines) text += line + "\r\n";
    WriteFile("ADS.DEF", text);
  }
};

TEST_F(DatabaseEngineTest, WithoutAdsDefTablesAreLocalAndNothingIsShown) {
  // DEF_RDD is emptied first so the "DBFCDX" check proves the choice wrote it and that it is not
  // left over from an earlier test.
  settings::Current().DEF_RDD.clear();
  EXPECT_EQ(frame::ChooseDatabaseEngine(), EngineChoice::kLocalTables);
  EXPECT_EQ(settings::Current().DEF_RDD, "DBFCDX");
  // Even without ADS.DEF the parameter list has 26 entries, all empty.
  EXPECT_EQ(settings::Current().XADSPARAMS, std::vector<std::string>(26));
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(DatabaseEngineTest, AFourLineAdsDefNamingTheDataFolderSelectsTheServer) {
  const std::string data_folder = dir_.File("BASES");
  // The last line has no CR LF and the name is lower case, and the server is still chosen.
  WriteFile("ads.def", data_folder + "\r\n1\r\n0\r\n1");  // any case of the name
  // Fixes the local date and time at 2031-07-09 14:05:06, so XDATE and XTIME through the server
  // read back as "09/07/31" and "14:05:06".
  zvclock::FakeClock clock(0, {2031, 7, 9, 14, 5, 6});

  ASSERT_EQ(frame::ChooseDatabaseEngine(), EngineChoice::kServer);
  const settings::Settings& globals = settings::Current();
  EXPECT_EQ(globals.DEF_RDD, "ADSCDX");
  EXPECT_EQ(globals.XADSDIRECTORY, data_folder);
  EXPECT_EQ(globals.XADS_MYCONNECTION, true);
  EXPECT_EQ(globals.XADSCACHERECORDS, 0);
  const dbserver::ClientState& client = dbserver::State();
  EXPECT_EQ(client.file_type, 2);
  EXPECT_EQ(client.rights_check, 0);
  EXPECT_EQ(client.char_type, 2) << "the second call's setting stays";
  EXPECT_EQ(client.cached_tables, 150);
  EXPECT_EQ(client.default_driver, "ADS");
  EXPECT_TRUE(client.management_path.empty()) << "management connection closed again";
  EXPECT_TRUE(boxes_.empty());

  // Tables come from the same folder through the server's driver; its clock is the local one.
  data::TableHandle fonts = data::USE("FONTS");
  // A table opened by name after the choice goes through ADSCDX, and its area's cache_records is
  // 0, the same as XADSCACHERECORDS above.
  EXPECT_EQ(fonts->OpenArea().engine, "ADSCDX");
  EXPECT_EQ(client.cache_records.at(fonts->Area()), 0);
  // The table is closed before the server is removed at the end.
  data::KILLTABLA(fonts);
  EXPECT_EQ(data::DateToText(data::XDATE()), "09/07/31");
  EXPECT_EQ(data::XTIME(), "14:05:06");
  data::SetDatabaseServer(nullptr);
}

TEST_F(DatabaseEngineTest, NoServerForTheDataFolderShowsTheErrorAndOpensNothing) {
  struct Case {
    const char* name;
    std::string ads_def;
  };
  // None of the three files names an existing data folder: the first names a missing one, the
  // second has no CR so its first line is not a folder path, and the third is empty.
  const Case cases[] = {
      {"missing folder", dir_.File("NO_SUCH_FOLDER") + "\r\n1\r\n0\r\n1\r\n"},
      {"LF-only file runs the lines together", dir_.File("BASES") + "\n1\n0\n1\n"},
      {"empty file", ""},
  };
  for (const Case& c : cases) {
    // Boxes and client state are cleared for each case so each case must show its own single box
    // and leave no connection.
    boxes_.clear();
    dbserver::ResetClient();
    WriteFile("ADS.DEF", c.ads_def);
    EXPECT_EQ(frame::ChooseDatabaseEngine(), EngineChoice::kServerNotFound) << c.name;
    EXPECT_EQ(boxes_,
              std::vector<std::string>{
                  "[Error] Servidor Advantage Database Server no localizable\rError: "
                  "      6420"})
        << c.name;
    // A lowest free area of 1 means no work area is in use, so nothing was opened before the
    // error.
    EXPECT_EQ(data::LowestFreeArea(), 1) << c.name;
    EXPECT_FALSE(dbserver::State().connected) << c.name;
  }
}

TEST_F(DatabaseEngineTest, LockingOtherThanCompatibleIsReportedOnceToTheLogAndTheEventLog) {
  struct Case {
    const char* name;
    std::optional<std::string> line23;
    bool proprietary;
  };
  const Case cases[] = {
      {"line 23 missing", std::nullopt, true},
      {"line 23 blank", "   ", true},
      {"line 23 .T.", ".T.", true},
      {"blank before .F.", " .F.", true},
      {"line 23 .F.", ".F.", false},
      {".F. and a remark", ".F. compatible", false},
  };
  for (const Case& c : cases) {
    dbserver::ResetClient();
    WriteAdsDef(c.line23);
    std::vector<std::string> log;
    // The sink collects each log line; the RecordingEventSink on the next line collects event-log
    // entries while it lives.
    win::SetLogSink([&log](std::string_view line) { log.emplace_back(line); });
    testing_support::RecordingEventSink events;

    ASSERT_EQ(frame::ChooseDatabaseEngine(), EngineChoice::kServer) << c.name;
    EXPECT_EQ(dbserver::State().locking, c.proprietary ? 1 : 0) << c.name;
    if (c.proprietary) {
      EXPECT_EQ(data::LockingModeNotice(), kLockingNotice) << c.name;
      EXPECT_EQ(log, std::vector<std::string>{kLockingNotice}) << c.name;
      // Exactly one entry, so the notice is raised once per choice and not again.
      ASSERT_EQ(events.events().size(), 1u) << c.name;
      EXPECT_EQ(events.events()[0].level, eventlog::Level::kWarning) << c.name;
      EXPECT_EQ(events.events()[0].text, kLockingNotice) << c.name;
    } else {
      EXPECT_EQ(data::LockingModeNotice(), std::nullopt) << c.name;
      EXPECT_TRUE(log.empty()) << c.name;
      EXPECT_TRUE(events.events().empty()) << c.name;
    }
  }
  data::SetDatabaseServer(nullptr);
}

TEST_F(DatabaseEngineTest, ARefusedOpenNamesLine23OnlyWhileItAsksForProprietaryLocking) {
  struct Case {
    const char* name;
    bool ads_def;
    std::optional<std::string> line23;
    bool noted;
  };
  const Case cases[] = {
      {"no ADS.DEF", false, std::nullopt, false},
      {"line 23 .F.", true, ".F.", false},
      {"line 23 missing", true, std::nullopt, true},
  };
  // The table file in the data folder that WriteAdsDef names, opened exclusively below.
  const std::string fonts_path = dir_.File("BASES") + "/FONTS.DBF";
  for (const Case& c : cases) {
    dbserver::ResetClient();
    // ADS.DEF is deleted for every case so that the "no ADS.DEF" case really chooses local tables.
    std::filesystem::remove(dir_.File("ADS.DEF"));
    if (c.ads_def) WriteAdsDef(c.line23);
    // The choice's result is not checked here; only whether the refused-open note follows from it.
    frame::ChooseDatabaseEngine();
    const std::string note = c.noted ? kRefusedOpenNote : "";

    // Another user holds the table: the wait gives up at once with the alert's text.
    {
      // An exclusive cursor on FONTS.DBF makes the later open meet a sharing conflict;
      // WaitPolicyScope puts no_wait in force only inside this block.
      xbase::Cursor holder(fonts_path, {xbase::ShareMode::kExclusive, false, true});
      data::WaitPolicy no_wait(0, [](const std::string&) {});
      data::WaitPolicyScope in_force(no_wait);
      try {
        data::USE("FONTS");
        ADD_FAILURE() << c.name;
      } catch (const data::WaitAbandoned& e) {
        EXPECT_TRUE(std::string(e.what()).ends_with("FONTS" + note)) << c.name << ": " << e.what();
      }
    }
    // The table is there but cannot be opened.
    {
      RefusingEnv refusing;
      // Installs the refusing environment for this block only, so the failure is an EG_OPEN whose
      // description ends in the env's "access denied" text plus the note.
      testing_support::ScopedEnv installed(refusing);
      try {
        data::USE("FONTS");
        ADD_FAILURE() << c.name;
      } catch (const data::DataError& e) {
        EXPECT_EQ(e.error().GENCODE, data::EG_OPEN) << c.name;
        EXPECT_TRUE(e.error().DESCRIPTION.ends_with("access denied" + note))
            << c.name << ": " << e.error().DESCRIPTION;
      }
    }
    // No locking explains a table that is not there.
    try {
      data::USE("NOSUCH");
      ADD_FAILURE() << c.name;
    } catch (const data::DataError& e) {
      EXPECT_EQ(std::string(e.what()).find("line 23"), std::string::npos) << c.name;
    }
  }
  data::SetDatabaseServer(nullptr);
}

}  // namespace
