// Requests while the tables' file server is away or their disk is full: each fails at once as a
// failed request does (ROOM SERVICE "Posting failed", the others closed), its server hears of
// the failure, and the log records the tables cannot take wait in the local spool, to be
// appended later in order with the date and time they were meant to have.
#include <gtest/gtest.h>

#include "lib/data/record_spool.h"
#include "platform/xbase/cursor.h"
#include "tests/exchange/exchange_fixture.h"
#include "tests/support/fault_env.h"
#include "tests/support/file_server_env.h"

namespace exchange {
namespace {

using testing_support::Envelope;
using testing_support::Login;
using xbase::StorageFault;

constexpr char kPostingFailed[] = "<ERROR>Posting failed</ERROR>";

std::string RoomService(const std::string& document) {
  return Envelope(Login("ZIRUVUZ", "ZV-2024") +
                  "<ACTIONS><Action>ROOM SERVICE</Action><Room>101</Room><Ordernumber>" + document +
                  "</Ordernumber><ITEM><Code>CS01</Code><Descrip>Club</Descrip>"
                  "<Quantity>2</Quantity><Price>10.00</Price><Tax1>10</Tax1><Tax2>5</Tax2>"
                  "<Tax3>0</Tax3></ITEM></ACTIONS>");
}

const std::string kGetInfo = Envelope(Login("ZIRUVUZ", "ZV-2024") + testing_support::kGetInfo101);
const std::string kStatement =
    Envelope(Login("ZIRUVUZ", "ZV-2024") +
             "<ACTIONS><Action>GETSTATEMENT</Action><Room>101</Room></ACTIONS>");

class StorageOutageTest : public testing_support::ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    tables_.Close();
    xbase::SetEnv(&server_);
    tables_.Open();
    context_.request_log = &request_log_;
  }
  void TearDown() override {
    tables_.Abandon();
    ExchangeFixture::TearDown();
    xbase::SetEnv(nullptr);
  }

  // The server is back: the exchange's tables are opened anew, as its window does.
  void ServerBack() {
    server_.Return();
    tables_.Abandon();
    tables_.Open();
  }

  // Lines of the posting with `document` that are not deleted.
  int VisibleLines(const std::string& document) const {
    xbase::Cursor lines(dir_.File("BASES") + "/DET_FOL.DBF");
    int visible = 0;
    for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
      if (lines.Get("DOCUMEN").str.starts_with(document + " ")) ++visible;
    }
    return visible;
  }

  size_t Replay() {
    return request_log_.Replay(
        [this](const data::SpooledRecord& record) { data::ApplyToTable(record); });
  }

  testing_support::FileServerEnv server_;
  std::vector<std::string> spool_reports_;
  RequestLog request_log_{dir_.File("ziruvuz.spool"),
                          [this](const std::string& line) { spool_reports_.push_back(line); }};
};

TEST_F(StorageOutageTest, ARequestMeetingALostShareFailsAtOnceAndItsServerHearsOfIt) {
  struct Case {
    const char* name;
    std::string request;
    bool answered;  // with "Posting failed"; otherwise closed without a reply
  };
  const Case cases[] = {{"GETINFO", kGetInfo, false},
                        {"ROOM SERVICE", RoomService("OUT1"), true},
                        {"GETSTATEMENT", kStatement, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServerBack();
    Replay();  // what the case before kept: while records wait, none goes to the table
    server_.GoAway();
    const std::string reply = Process(c.request);
    if (c.answered) {
      EXPECT_NE(reply.find(kPostingFailed), std::string::npos) << reply;
    } else {
      EXPECT_EQ(reply, "");
      EXPECT_NE(std::find(side_.events.begin(), side_.events.end(),
                          "CLOSE " + std::to_string(kConnection) + " @" +
                              std::to_string(zvclock::TickCount())),
                side_.events.end());
    }
    ASSERT_EQ(side_.storage_failures.size(), 1u);
    EXPECT_EQ(side_.storage_failures[0].fault, StorageFault::kUnreachable);
    EXPECT_TRUE(request_log_.pending());
  }
  server_.Return();
  EXPECT_EQ(VisibleLines("OUT1"), 0);
  EXPECT_EQ(spool_reports_, std::vector<std::string>{});
}

TEST_F(StorageOutageTest, RequestsWhileTheTablesAreUnavailableAreRefusedAndLoggedInOrder) {
  const size_t logged_before = LogRecords().size();
  tables_.Abandon();
  server_.GoAway();
  context_.tables_unavailable = true;
  EXPECT_EQ(Process(kGetInfo), "");
  clock_.SetNow({2024, 3, 6, 10, 31, 0});
  EXPECT_NE(Process(RoomService("OUT2")).find(kPostingFailed), std::string::npos);
  EXPECT_EQ(stats_.counters().refused_while_unreachable, 2u);
  EXPECT_EQ(stats_.counters().spooled_log_records, 3u);  // two requests and one reply
  EXPECT_EQ(side_.storage_failures.size(), 0u);          // nothing new: it was said

  // Back: the records go to LOG_XML in order, with the times they were meant to have.
  clock_.SetNow({2024, 3, 6, 11, 0, 0});
  context_.tables_unavailable = false;
  ServerBack();
  EXPECT_EQ(Replay(), 3u);
  EXPECT_FALSE(request_log_.pending());
  const std::vector<testing_support::LogRecord> logged = LogRecords();
  ASSERT_EQ(logged.size(), logged_before + 3);
  EXPECT_EQ(logged[logged_before].info, testing_support::WithPasswordMasked(kGetInfo));
  EXPECT_EQ(logged[logged_before].time, "10:30:15");
  EXPECT_EQ(logged[logged_before + 1].info,
            testing_support::WithPasswordMasked(RoomService("OUT2")));
  EXPECT_EQ(logged[logged_before + 1].time, "10:31:00");
  EXPECT_NE(logged[logged_before + 2].info.find(kPostingFailed), std::string::npos);
  // Serving as before.
  EXPECT_NE(Process(RoomService("OUT2")).find("<MESSAGE>Success</MESSAGE>"), std::string::npos);
  EXPECT_EQ(VisibleLines("OUT2"), 3);
}

TEST_F(StorageOutageTest, AFullDiskFailsTheRequestWholeUntilSpaceIsBack) {
  const size_t logged_before = LogRecords().size();
  server_.FillDisk(true);
  EXPECT_NE(Process(RoomService("FULL")).find(kPostingFailed), std::string::npos);
  ASSERT_EQ(side_.storage_failures.size(), 1u);
  EXPECT_EQ(side_.storage_failures[0].fault, StorageFault::kDiskFull);
  EXPECT_EQ(VisibleLines("FULL"), 0);
  // While records wait in the spool, a request's own records join them and it is not run.
  EXPECT_EQ(Process(kGetInfo), "");
  EXPECT_EQ(Replay(), 0u);
  EXPECT_TRUE(request_log_.pending());

  server_.FillDisk(false);
  EXPECT_EQ(Replay(), 3u);
  EXPECT_EQ(LogRecords().size(), logged_before + 3);
  EXPECT_NE(Process(RoomService("FULL")).find("<MESSAGE>Success</MESSAGE>"), std::string::npos);
  EXPECT_EQ(VisibleLines("FULL"), 3);
}

}  // namespace
}  // namespace exchange
