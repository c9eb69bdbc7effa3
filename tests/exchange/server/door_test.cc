// Who may connect, over real TCP on 127.0.0.1 with a fake clock: addresses outside AllowFrom and
// addresses locked out after too many "Bad User" replies are closed at accept, never read,
// answered or logged; a malformed AllowFrom keeps the window from listening at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/progdir/program_dir.h"
#include "platform/win/profile.h"
#include "tests/exchange/server/server_fixture.h"
#include "tests/support/recording_event_sink.h"

namespace {

using eventlog::Level;
using testing_support::kBadUserRequest;
using testing_support::kGetInfoRequest;
using testing_support::Occurrences;

// The server window with the [Exchange] lines the test names in its settings file.
class DoorTest : public testing_support::ServerFixture {
 protected:
  void SetUp() override {}

  void Open(const std::string& exchange_lines) {
    progdir::SetProgramDirectory(dir_.path().string());
    std::ofstream(win::ProfilePath(), std::ios::binary) << "[Exchange]\r\n" << exchange_lines;
    ServerFixture::SetUp();
  }

  // A connection the window closes at its accept: the peer reads nothing before the end.
  void ExpectRefused() {
    sock_test::TestClient client;
    ASSERT_TRUE(client.Connect(port_));
    EXPECT_EQ(ReplyTo(client), "");
    EXPECT_TRUE(server_->nSocket().empty());
  }

  // The events reported so far, each as the program's log line of it.
  std::vector<std::string> Events() const {
    std::vector<std::string> lines;
    for (const auto& event : events_.events()) {
      lines.push_back(eventlog::LogLine(event.level, event.text));
    }
    return lines;
  }

  testing_support::RecordingEventSink events_;
};

TEST_F(DoorTest, AddressesOutsideAllowFromAreClosedAtAcceptAndNotedOnceAMinute) {
  ASSERT_NO_FATAL_FAILURE(Open("AllowFrom=10.0.0.0/8, 127.0.0.2\r\n"));
  EXPECT_NE(ReceivePane().find("Accepting connections only from 10.0.0.0/8, 127.0.0.2"),
            std::string::npos);
  for (int i = 0; i < 3; ++i) ASSERT_NO_FATAL_FAILURE(ExpectRefused());
  EXPECT_TRUE(LoggedTexts().empty());
  EXPECT_EQ(server_->Stats().counters().refused_address, 3u);
  EXPECT_EQ(ControlText(506), "Errors 0  Postings 0  Repeated orders 0  Refused 3");
  const std::string note = "Refused a connection from 127.0.0.1 (not in AllowFrom)";
  EXPECT_EQ(Occurrences(ReceivePane(), note), 1u) << ReceivePane();
  clock_.AdvanceMs(60000);
  ASSERT_NO_FATAL_FAILURE(ExpectRefused());
  EXPECT_EQ(Occurrences(ReceivePane(), note), 2u);
  const std::vector<std::string> noted(2, eventlog::LogLine(Level::kWarning, note));
  EXPECT_EQ(Events(), noted) << "the event log hears what the pane says";
}

TEST_F(DoorTest, AnAddressInsideAllowFromIsServed) {
  ASSERT_NO_FATAL_FAILURE(Open("AllowFrom= 192.168.0.0/16 ,127.0.0.0/8\r\n"));
  EXPECT_NE(Exchange(kGetInfoRequest).find("<Room>101</Room>"), std::string::npos);
  EXPECT_EQ(server_->Stats().counters().refused_address, 0u);
}

TEST_F(DoorTest, AMalformedAllowFromIsSaidAtTheStartAndNothingListens) {
  ASSERT_NO_FATAL_FAILURE(Open("AllowFrom=127.0.0.1, 10.0.0.0/40\r\n"));
  const std::string failure =
      "Not listening: AllowFrom in ziruvuz.ini holds \"10.0.0.0/40\", which is not an address or "
      "a range of addresses";
  EXPECT_NE(ReceivePane().find(failure), std::string::npos) << ReceivePane();
  EXPECT_EQ(std::count(log_.begin(), log_.end(), failure), 1);
  sock_test::TestClient client;
  EXPECT_FALSE(client.Connect(port_)) << "the port must not be open to anyone";
}

TEST_F(DoorTest, AnAddressRefusedTooOftenIsLockedOutUntilItsMinutesHaveRunOut) {
  ASSERT_NO_FATAL_FAILURE(Open("BadUserLimit=2\r\nBadUserLockMinutes=1\r\n"));
  // The other connection of the address, still gathering its request, goes with the lock.
  sock_test::TestClient waiting = Connected();
  ASSERT_TRUE(waiting.Send("<soap:Envelope>"));
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(Exchange(kBadUserRequest).find("Bad User"), std::string::npos) << i;
  }
  const std::string locked =
      "Address 127.0.0.1 locked out for 1 minutes after 2 \"Bad User\" replies within 10 minutes";
  EXPECT_NE(ReceivePane().find(locked), std::string::npos) << ReceivePane();
  EXPECT_EQ(std::count(log_.begin(), log_.end(), locked), 1);
  EXPECT_EQ(ReplyTo(waiting), "");
  const size_t logged = LoggedTexts().size();

  ASSERT_NO_FATAL_FAILURE(ExpectRefused());
  ASSERT_NO_FATAL_FAILURE(ExpectRefused());
  EXPECT_EQ(LoggedTexts().size(), logged) << "nothing of a refused connection is logged";
  EXPECT_EQ(server_->Stats().counters().locked_out, 3u);
  EXPECT_EQ(Occurrences(ReceivePane(), "Refused a connection from 127.0.0.1 (locked out"), 1u);

  clock_.AdvanceMs(60000);
  Sweep();
  const std::string unlocked = "Address 127.0.0.1 is no longer locked out";
  EXPECT_NE(ReceivePane().find(unlocked), std::string::npos);
  EXPECT_EQ(std::count(log_.begin(), log_.end(), unlocked), 1);
  EXPECT_NE(Exchange(kGetInfoRequest).find("<Room>101</Room>"), std::string::npos);
  const std::vector<std::string> noted = {
      eventlog::LogLine(Level::kWarning, locked),
      eventlog::LogLine(Level::kWarning,
                        "Refused a connection from 127.0.0.1 (locked out after "
                        "too many \"Bad User\" replies)"),
      eventlog::LogLine(Level::kInformation, unlocked)};
  EXPECT_EQ(Events(), noted);
}

TEST_F(DoorTest, ZeroTurnsTheLockOutOff) {
  ASSERT_NO_FATAL_FAILURE(Open("BadUserLimit=0\r\n"));
  for (int i = 0; i < 12; ++i) {
    EXPECT_NE(Exchange(kBadUserRequest).find("Bad User"), std::string::npos) << i;
  }
  EXPECT_EQ(server_->Stats().counters().locked_out, 0u);
}

}  // namespace
