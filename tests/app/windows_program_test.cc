// The Windows program under Wine serves ZIRUVUZ over TCP as the Linux program does: the same
// reply bytes for GETINFO, ROOM SERVICE and GETSTATEMENT on copies of the same tables, each
// connection closed about a second after its reply, and a clean end when the session ends
// (every table closed and verifying).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/exchange/request_text.h"
#include "tests/support/process.h"
#include "tests/support/windows_build.h"
#include "tools/ziruvuz_client/request_builder.h"

namespace {

using namespace std::chrono_literals;
using program_run::ForRoom107;
using program_run::Peer;
using testing_support::WithoutPostingTimes;
using zvclient::RequestAction;
using zvclient::RequestFields;

std::vector<std::string> Requests() {
  RequestFields order = ForRoom107(RequestAction::kRoomService);
  order.order_number = "WIN-1";
  order.items = {{"CS", "Caf\xE9 con leche", "2", "4500", "13", "10", "0"}};
  return {zvclient::BuildRequest(ForRoom107(RequestAction::kGetInfo), "127.0.0.1"),
          zvclient::BuildRequest(order, "127.0.0.1"),
          zvclient::BuildRequest(ForRoom107(RequestAction::kStatement), "127.0.0.1")};
}

// Sends each request on a connection of its own and keeps what came back until the close.
std::vector<Peer::Received> Exchange(int port) {
  std::vector<Peer::Received> replies;
  for (const std::string& request : Requests()) {
    Peer peer(port);
    EXPECT_TRUE(peer.connected());
    peer.Send(request);
    replies.push_back(peer.ReadUntilClosed(30s));
  }
  return replies;
}

// The tables of a program folder as `xbtool verify` finds them.
void ExpectTablesVerify(const testing_support::TempDir& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder.path() / "BASES")) {
    if (entry.path().extension() != ".DBF") continue;
    const testing_support::ProgramRun verify =
        testing_support::RunProgram(XBTOOL_PATH, {"verify", entry.path().string()});
    EXPECT_EQ(verify.status, 0) << entry.path() << "\n" << verify.out << verify.err;
  }
}

TEST(WindowsProgramTest, AnswersLikeTheLinuxProgramAndEndsCleanlyWithTheSession) {
  ZV_REQUIRE_WINDOWS_PROGRAM(windows_exe, "app/ziruvuz.exe");
  ZV_REQUIRE_WINDOWS_PROGRAM(windows_csc32, "platform/sockets/csc32.dll");

  std::vector<Peer::Received> linux_replies;
  {
    testing_support::TempDir folder;
    const int port = program_run::FreePort();
    program_run::MakeProgramFolder(folder, port);
    program_run::ProgramRun program(folder.path());
    ASSERT_TRUE(program.WaitUntilListening(port, 30)) << program.Log();
    linux_replies = Exchange(port);
    program.Signal(SIGTERM);
    ASSERT_EQ(program.WaitForExit(20), 0) << program.Log();
  }

  testing_support::TempDir folder;
  const int port = program_run::FreePort();
  program_run::MakeProgramFolder(folder, port, {windows_exe, windows_csc32});
  program_run::ProgramRun program(
      folder.path(), {testing_support::kWine, (folder.path() / "ziruvuz.exe").string()});
  ASSERT_TRUE(program.WaitUntilListening(port, 60)) << program.Log();
  const std::vector<Peer::Received> windows_replies = Exchange(port);

  ASSERT_EQ(windows_replies.size(), linux_replies.size());
  const char* actions[] = {"GETINFO", "ROOM SERVICE", "GETSTATEMENT"};
  for (size_t i = 0; i < windows_replies.size(); ++i) {
    const Peer::Received& reply = windows_replies[i];
    EXPECT_FALSE(reply.bytes.empty()) << actions[i];
    EXPECT_EQ(WithoutPostingTimes(reply.bytes), WithoutPostingTimes(linux_replies[i].bytes))
        << actions[i];
    ASSERT_TRUE(reply.was_closed) << actions[i];
    const auto held_open = reply.closed - reply.first_byte;
    EXPECT_GE(held_open, 800ms) << actions[i];
    EXPECT_LE(held_open, 5s) << actions[i];
  }
  EXPECT_NE(windows_replies[1].bytes.find("Success"), std::string::npos)
      << windows_replies[1].bytes;
  EXPECT_NE(windows_replies[2].bytes.find("WIN-1"), std::string::npos) << windows_replies[2].bytes;

  // What the system sends every program when the user logs off or the machine shuts down.
  const testing_support::ProgramRun end_session =
      testing_support::RunProgram(testing_support::kWine, {"wineboot", "--end-session"});
  EXPECT_EQ(end_session.status, 0) << end_session.err;
  ASSERT_EQ(program.WaitForExit(60), 0) << program.Log();
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "ziruvuz.stats"));
  ExpectTablesVerify(folder);
}

}  // namespace
