// The server window through an outage of the tables' file server: requests are refused at once
// while it is away, the outage and its end are said once each, every handle is dropped (those
// KeepTablesOpen holds too) and the tables are opened anew when the server is back, and the
// log records of the outage reach LOG_XML in order, even across a restart of the window.
#include <gtest/gtest.h>

#include "tests/exchange/request_text.h"
#include "tests/exchange/room_service_fixture.h"
#include "tests/exchange/server/server_fixture.h"
#include "tests/support/fault_env.h"
#include "tests/support/file_server_env.h"

namespace {

using namespace std::chrono_literals;
using testing_support::ItemXml;
using testing_support::kGetInfoRequest;
using testing_support::Occurrences;
using testing_support::RoomServiceRequest;
using testing_support::WithPasswordMasked;

constexpr uintptr_t kRetryTablesTimer = 4;

std::string RoomService(const std::string& order) {
  return RoomServiceRequest("<Room>101</Room><Ordernumber>" + order + "</Ordernumber>" +
                            ItemXml({"CAF", "Cafe", "2", "10.00", "13", "10", "0"}));
}

bool Answered(const std::string& reply) {
  return reply.find("<Room>101</Room>") != std::string::npos;
}

class TableOutageTest : public testing_support::KeptTablesFixture {
 protected:
  void SetUp() override {
    xbase::SetEnv(&file_server_);
    more_settings_ = "ReconnectSeconds=1\r\n";  // the window's own timer retries within tests
    KeptTablesFixture::SetUp();
  }
  void TearDown() override {
    file_server_.Return();
    ServerFixture::TearDown();
    xbase::SetEnv(nullptr);
  }

  // The window's retry, as its timer starts it.
  void RetryTables() { win::SendMessage(hwnd_, win::WM_TIMER, kRetryTablesTimer, 0); }

  // The requests LOG_XML holds (replies left out), in the order written.
  std::vector<std::string> LoggedRequests() const {
    std::vector<std::string> requests;
    for (const std::string& text : LoggedTexts()) {
      if (text.rfind("POST", 0) == 0) requests.push_back(text);
    }
    return requests;
  }

  testing_support::FileServerEnv file_server_;
};

TEST_P(TableOutageTest, RequestsAreRefusedWhileTheServerIsAwayAndAnsweredOnceItIsBack) {
  ASSERT_TRUE(Answered(Exchange(kGetInfoRequest)));
  file_server_.GoAway();
  // The request that finds the outage, then two that come during it.
  EXPECT_NE(Exchange(RoomService("O-1")).find("<ERROR>Posting failed</ERROR>"), std::string::npos);
  const uint32_t lost_at = clock_.tick();  // said once its reply had gone
  EXPECT_EQ(Exchange(kGetInfoRequest), "");
  EXPECT_NE(Exchange(RoomService("O-2")).find("<ERROR>Posting failed</ERROR>"), std::string::npos);
  const std::string said = "cannot be reached since 10:30:15: ";
  EXPECT_EQ(Occurrences(ReceivePane(), said), 1u) << ReceivePane();
  EXPECT_EQ(
      std::count_if(log_.begin(), log_.end(),
                    [&](const std::string& line) { return line.find(said) != std::string::npos; }),
      1);
  EXPECT_NE(ControlText(506).find("TABLES UNREACHABLE"), std::string::npos);
  const int refused_calls = file_server_.refused_calls();
  EXPECT_EQ(server_->Stats().counters().refused_while_unreachable, 2u);

  // Trying while it is still away changes nothing and says nothing more.
  RetryTables();
  EXPECT_EQ(Occurrences(ReceivePane(), "The tables in "), 1u);

  file_server_.Return();
  clock_.AdvanceMs(7000);
  const uint32_t seconds = (clock_.tick() - lost_at) / 1000;
  RetryTables();
  EXPECT_NE(ReceivePane().find("are reachable again after " + std::to_string(seconds) +
                               " s; 2 requests were refused meanwhile"),
            std::string::npos)
      << ReceivePane();
  EXPECT_EQ(ControlText(506).find("TABLES UNREACHABLE"), std::string::npos);
  // No handle of before the outage is used again: every call since went to new files.
  const int refused_after_return = file_server_.refused_calls();
  ASSERT_TRUE(Answered(Exchange(kGetInfoRequest)));
  EXPECT_NE(Exchange(RoomService("O-1")).find("<MESSAGE>Success</MESSAGE>"), std::string::npos);
  EXPECT_EQ(file_server_.refused_calls(), refused_after_return);
  EXPECT_GE(refused_after_return, refused_calls);

  // Every request is in the log, in the order it came, none twice.
  const std::vector<std::string> expected = {
      WithPasswordMasked(kGetInfoRequest), WithPasswordMasked(RoomService("O-1")),
      WithPasswordMasked(kGetInfoRequest), WithPasswordMasked(RoomService("O-2")),
      WithPasswordMasked(kGetInfoRequest), WithPasswordMasked(RoomService("O-1"))};
  EXPECT_EQ(LoggedRequests(), expected);
  const exchange::ExchangeStats::Counters& counters = server_->Stats().counters();
  EXPECT_EQ(counters.tables_unreachable, 1u);
  EXPECT_EQ(counters.unreachable_seconds, seconds);
  EXPECT_GE(counters.spooled_log_records, 5u);  // three requests, two replies
}

TEST_P(TableOutageTest, WhatTheSpoolKeptReachesTheLogAfterARestart) {
  file_server_.GoAway();
  EXPECT_EQ(Exchange(kGetInfoRequest), "");
  server_->Terminar(0);
  win::DispatchPending();
  file_server_.Return();
  server_ = EX_ZIRUVUZ::New(nullptr, "EXCHANGE", "OTHER");
  ASSERT_NE(server_, nullptr);
  hwnd_ = server_->hwnd;
  EXPECT_EQ(LoggedRequests(), std::vector<std::string>{WithPasswordMasked(kGetInfoRequest)});
  EXPECT_FALSE(std::filesystem::exists(dir_.File("ziruvuz.spool")));
  ASSERT_TRUE(Answered(Exchange(kGetInfoRequest)));
}

TEST_P(TableOutageTest, ASpoolTheTablesRefuseAtStartIsTriedAgainByItself) {
  file_server_.GoAway();
  EXPECT_EQ(Exchange(kGetInfoRequest), "");
  server_->Terminar(0);
  win::DispatchPending();
  file_server_.Return();
  file_server_.FillDisk(true);
  server_ = EX_ZIRUVUZ::New(nullptr, "EXCHANGE", "OTHER");
  ASSERT_NE(server_, nullptr);
  hwnd_ = server_->hwnd;
  EXPECT_EQ(Exchange(kGetInfoRequest), "");  // waits behind the kept record
  EXPECT_EQ(Occurrences(ReceivePane(), "disk full ("), 1u) << ReceivePane();
  file_server_.FillDisk(false);
  EXPECT_TRUE(RunUntil([&] { return !std::filesystem::exists(dir_.File("ziruvuz.spool")); }, 5s));
  EXPECT_EQ(LoggedRequests().size(), 2u);
  ASSERT_TRUE(Answered(Exchange(kGetInfoRequest)));
}

TEST_P(TableOutageTest, AServerLostAgainWhileTheSpoolIsReplayedIsAnotherOutage) {
  file_server_.GoAway();
  EXPECT_EQ(Exchange(kGetInfoRequest), "");
  file_server_.Return();
  file_server_.GoAwayAtWrite(1);  // the replay's first write
  RetryTables();
  EXPECT_EQ(Occurrences(ReceivePane(), "cannot be reached since"), 2u) << ReceivePane();
  EXPECT_EQ(Exchange(kGetInfoRequest), "");
  file_server_.GoAwayAtWrite(0);
  file_server_.Return();
  RetryTables();
  ASSERT_TRUE(Answered(Exchange(kGetInfoRequest)));
  EXPECT_EQ(LoggedRequests().size(), 3u);
  EXPECT_EQ(server_->Stats().counters().tables_unreachable, 2u);
}

TEST_P(TableOutageTest, AFullDiskIsSaidOnceAndServingGoesOnWhenSpaceIsBack) {
  file_server_.FillDisk(true);
  for (const char* order : {"D-1", "D-2"}) {
    EXPECT_NE(Exchange(RoomService(order)).find("<ERROR>Posting failed</ERROR>"),
              std::string::npos);
  }
  EXPECT_EQ(Occurrences(ReceivePane(), "cannot be written since 10:30:15: disk full ("), 1u)
      << ReceivePane();
  EXPECT_EQ(server_->Stats().counters().disk_full, 1u);
  RetryTables();  // still full: the spool waits
  file_server_.FillDisk(false);
  RetryTables();
  EXPECT_NE(ReceivePane().find("take writes again after"), std::string::npos) << ReceivePane();
  EXPECT_NE(Exchange(RoomService("D-1")).find("<MESSAGE>Success</MESSAGE>"), std::string::npos);
  const std::vector<std::string> expected = {WithPasswordMasked(RoomService("D-1")),
                                             WithPasswordMasked(RoomService("D-2")),
                                             WithPasswordMasked(RoomService("D-1"))};
  EXPECT_EQ(LoggedRequests(), expected);
}

INSTANTIATE_TEST_SUITE_P(KeptOrNot, TableOutageTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "KeepTablesOpen" : "OpenedPerRequest";
                         });

}  // namespace
