// The real program, started offscreen in a program folder of its own with the demo database:
// it starts, builds its frame and opens its server window, and ends cleanly on SIGTERM or Ctrl-C
// with its tables intact; with an ADS.DEF whose data folder no server serves it ends at once; a
// start-up error that nobody answers is reported with the steps it failed in (in its log file
// too) and ends it with 1;
// a table another station holds at start is waited for with the alert shown as a message box.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/xbase/cursor.h"
#include "platform/xbase/table_maintenance.h"
#include "tests/app/program_run.h"
#include "tests/support/file_bytes.h"

namespace {

namespace fs = std::filesystem;
using program_run::ProgramRun;

class ZiruvuzSmokeTest : public ::testing::Test {
 protected:
  void SetUp() override { program_run::MakeProgramFolder(dir_, port_); }

  testing_support::TempDir dir_;
  const int port_ = program_run::FreePort();
};

TEST_F(ZiruvuzSmokeTest, StartsListensAndEndsCleanlyOnSigtermOrCtrlC) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    ProgramRun run(dir_.path());
    // The module window is open once its server listens.
    ASSERT_TRUE(run.WaitUntilListening(port_, 30)) << run.Log();
    run.Signal(signal);
    EXPECT_EQ(run.WaitForExit(20), 0) << run.Log();
    for (const auto& entry : fs::directory_iterator(dir_.path() / "BASES")) {
      if (entry.path().extension() != ".DBF") continue;
      for (const xbase::VerifyReport& report : xbase::Verify(entry.path().string())) {
        EXPECT_TRUE(report.problems.empty())
            << entry.path() << " " << report.tag << ": " << report.problems.front();
      }
    }
  }
}

TEST_F(ZiruvuzSmokeTest, EndsAtOnceWhenNoServerServesTheDataFolder) {
  std::ofstream(dir_.path() / "ADS.DEF") << "/no/such/data\r\n1\r\n0\r\n1\r\n";
  ProgramRun run(dir_.path());
  EXPECT_EQ(run.WaitForExit(20), 1);
  EXPECT_NE(run.Log().find("Servidor Advantage Database Server no localizable\rError:       6420"),
            std::string::npos)
      << run.Log();
}

TEST_F(ZiruvuzSmokeTest, StartUpErrorNamesItsStepsAndEndsWithStatusOne) {
  fs::remove(dir_.path() / "BASES" / "DEFMAIL.DBF");
  ProgramRun run(dir_.path());
  EXPECT_EQ(run.WaitForExit(20), 1) << run.Log();
  const std::string log = run.Log();
  const size_t handler = log.find("Called from ERRORSYS(");
  const size_t open = log.find("Called from USE DEFMAIL(");
  const size_t frame_init = log.find("Called from PRINCIPAL:INIT(");
  const size_t program = log.find("Called from MAIN(");
  ASSERT_NE(program, std::string::npos) << log;
  EXPECT_TRUE(handler < open && open < frame_init && frame_init < program) << log;
  // Whoever started it, the log is also a file in the program folder, with the end's event.
  const std::string file = testing_support::ReadFileBytes(dir_.path() / "ziruvuz.log");
  EXPECT_NE(file.find("Called from MAIN("), std::string::npos) << file;
  EXPECT_NE(file.find("Error: Interfaz ZIRUVUZ ended with exit status 1"), std::string::npos)
      << file;
}

// The alert of a long wait is a message box owned by the frame; offscreen, the box is written to
// the log and taken as dismissed, and the wait goes on until the table is free.
TEST_F(ZiruvuzSmokeTest, ATableHeldAtStartIsAlertedAsAMessageBoxAndWaitedFor) {
  auto station = std::make_unique<xbase::Cursor>(
      dir_.File("BASES") + "/F_DIZU.DBF",
      xbase::CursorOptions{xbase::ShareMode::kExclusive, false, true});
  ProgramRun run(dir_.path());
  const std::string alert = "message box [Alerta] No se puede abrir archivo: ";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (run.Log().find(alert) == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_NE(run.Log().find(alert + dir_.path().string()), std::string::npos) << run.Log();
  EXPECT_FALSE(program_run::Listening(port_));
  station.reset();
  EXPECT_TRUE(run.WaitUntilListening(port_, 30)) << run.Log();
  run.Signal(SIGTERM);
  EXPECT_EQ(run.WaitForExit(20), 0) << run.Log();
}

}  // namespace
