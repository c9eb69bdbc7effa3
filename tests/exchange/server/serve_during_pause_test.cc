// The server window with ServeDuringPause=1, over real TCP on 127.0.0.1 with a fake clock:
// other peers are answered during the second before an answered connection closes, that
// connection is left alone until then, and an address refused as "Bad User" waits out its second.
#include <gtest/gtest.h>

#include <fstream>

#include "lib/net/csc32_wrappers.h"
#include "platform/progdir/program_dir.h"
#include "platform/win/profile.h"
#include "tests/exchange/request_text.h"
#include "tests/exchange/server/server_fixture.h"

namespace {

using testing_support::kBadUserRequest;
using testing_support::kGetInfoRequest;
using testing_support::Occurrences;

const std::string kBadUserBody = "<ZIRUVUZ><ERROR>Bad User</ERROR></ZIRUVUZ>\r\n";

class ServeDuringPauseTest : public testing_support::ServerFixture {
 protected:
  void SetUp() override {
    progdir::SetProgramDirectory(dir_.path().string());
    std::ofstream(win::ProfilePath(), std::ios::binary) << "[Exchange]\r\nServeDuringPause=1\r\n";
    ServerFixture::SetUp();
  }

  // GETINFO on `first` at tick 0, then on `second` at 300; both answered.
  void AnswerBoth(sock_test::TestClient& first, sock_test::TestClient& second) {
    ASSERT_TRUE(first.Send(kGetInfoRequest));
    ASSERT_TRUE(RunUntil([&] { return LoggedTexts().size() == 2; }));
    clock_.AdvanceMs(300);
    ASSERT_TRUE(second.Send(kGetInfoRequest));
    ASSERT_TRUE(RunUntil([&] { return LoggedTexts().size() == 4; }));
  }

  // The timer the window sets for the next close or held request that falls due.
  void FireDueTimer() { win::SendMessage(hwnd_, win::WM_TIMER, 2, 0); }
};

TEST_F(ServeDuringPauseTest, TwoPeersAreAnsweredWithinOneSecondAndEachClosedASecondAfterItsReply) {
  sock_test::TestClient first = Connected();
  sock_test::TestClient second = Connected();
  ASSERT_NO_FATAL_FAILURE(AnswerBoth(first, second));
  EXPECT_EQ(clock_.tick(), 300u) << "no pause held the thread";
  ASSERT_EQ(server_->nSocket().size(), 2u) << "both still open, waiting for their close";

  // While the first waits for its close, its bytes are no new request; the second's peer ends,
  // and its connection goes at once, its whole reply sent.
  ASSERT_TRUE(first.Send(kGetInfoRequest));
  ASSERT_GT(CSCAWAITDATA(0, 20000), 0);
  win::DispatchPending();
  ASSERT_TRUE(second.ShutdownSending());
  ASSERT_TRUE(RunUntil([&] { return server_->nSocket().size() == 1; }));
  EXPECT_NE(ReplyTo(second).find("<Room>101</Room>"), std::string::npos);
  clock_.AdvanceMs(6000 - 300);  // past the idle limit: the sweep leaves it to its time
  Sweep();
  EXPECT_EQ(server_->nSocket().size(), 1u);
  EXPECT_EQ(LoggedTexts().size(), 4u);

  FireDueTimer();
  EXPECT_TRUE(server_->nSocket().empty());
  const std::string first_reply = ReplyTo(first);
  EXPECT_EQ(Occurrences(first_reply, "<Room>101</Room>"), 1u) << first_reply;
  Sweep();
  FireDueTimer();
  EXPECT_EQ(Occurrences(SendPane(), "[SND:0]  Connection Closed"), 1u);
  EXPECT_EQ(Occurrences(SendPane(), "[SND:1]  Connection Closed"), 1u);
}

TEST_F(ServeDuringPauseTest, EachConnectionClosesAtItsOwnSecond) {
  sock_test::TestClient first = Connected();
  sock_test::TestClient second = Connected();
  ASSERT_NO_FATAL_FAILURE(AnswerBoth(first, second));
  const struct {
    uint32_t at;
    size_t open;
  } steps[] = {{999, 2}, {1000, 1}, {1299, 1}, {1300, 0}};
  for (const auto& step : steps) {
    clock_.AdvanceMs(step.at - clock_.tick());
    FireDueTimer();
    EXPECT_EQ(server_->nSocket().size(), step.open) << "at " << step.at;
  }
  EXPECT_NE(ReplyTo(first).find("<Room>101</Room>"), std::string::npos);
  EXPECT_NE(ReplyTo(second).find("<Room>101</Room>"), std::string::npos);
}

TEST_F(ServeDuringPauseTest, AnAddressRefusedAsBadUserIsAnsweredAgainOnlyASecondLater) {
  sock_test::TestClient first = Connected();
  sock_test::TestClient second = Connected();
  ASSERT_TRUE(first.Send(kBadUserRequest));
  ASSERT_TRUE(RunUntil([&] { return LoggedTexts().size() == 2; }));
  clock_.AdvanceMs(200);
  ASSERT_TRUE(second.Send(kBadUserRequest));
  ASSERT_TRUE(RunUntil([&] { return server_->nSocket()[1].held_until.has_value(); }));
  clock_.AdvanceMs(799);
  FireDueTimer();
  EXPECT_EQ(LoggedTexts().size(), 2u) << "held until a second after the first refusal";

  clock_.AdvanceMs(1);
  FireDueTimer();
  EXPECT_EQ(LoggedTexts().size(), 4u);
  EXPECT_EQ(server_->nSocket().size(), 1u) << "the first closed at the same tick";
  clock_.AdvanceMs(1000);
  FireDueTimer();
  EXPECT_NE(ReplyTo(first).find(kBadUserBody), std::string::npos);
  EXPECT_NE(ReplyTo(second).find(kBadUserBody), std::string::npos);
}

// A held request that gets no reply keeps its connection, and what the peer sent while it was
// held is read then as the next request.
TEST_F(ServeDuringPauseTest, BytesSentWhileARequestIsHeldAreReadAfterIt) {
  sock_test::TestClient refused = Connected();
  sock_test::TestClient held = Connected();
  ASSERT_TRUE(refused.Send(kBadUserRequest));
  ASSERT_TRUE(RunUntil([&] { return LoggedTexts().size() == 2; }));
  ASSERT_TRUE(held.Send(testing_support::Envelope(testing_support::Login("ZIRUVUZ", "ZV-2024") +
                                                  "<ACTIONS><Action>getinfo</Action></ACTIONS>")));
  ASSERT_TRUE(RunUntil([&] { return server_->nSocket()[1].held_until.has_value(); }));
  ASSERT_TRUE(held.Send(kGetInfoRequest));
  ASSERT_GT(CSCAWAITDATA(1, 20000), 0);
  win::DispatchPending();

  clock_.AdvanceMs(1000);
  FireDueTimer();
  EXPECT_EQ(LoggedTexts().size(), 3u) << "the held request, without reply";
  ASSERT_TRUE(RunUntil([&] { return LoggedTexts().size() == 5; }));
  clock_.AdvanceMs(1000);
  FireDueTimer();
  EXPECT_NE(ReplyTo(held).find("<Room>101</Room>"), std::string::npos);
  EXPECT_NE(ReplyTo(refused).find(kBadUserBody), std::string::npos);
}

}  // namespace
