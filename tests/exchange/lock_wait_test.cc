// A request under the server's bounded wait rule, while another station holds a table or a
// record it needs: it gives up after the bound, answers its error reply, writes nothing and
// logs the alerts of its wait instead of showing them. A lock released in time is waited for.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lib/data/wait_policy.h"
#include "tests/exchange/exchange_fixture.h"
#include "tests/exchange/table_rows.h"
#include "tests/support/child_role.h"
#include "tests/support/temp_dir.h"

namespace exchange {
namespace {

using testing_support::Envelope;
using testing_support::kGetInfo101;
using testing_support::Login;
using testing_support::RecordCount;

constexpr uint32_t kBoundMs = 20000;

std::string Request(const std::string& actions) {
  return Envelope(Login("ZIRUVUZ", "ZV-2024") + actions);
}

const std::string kRoomService = Request(
    "<ACTIONS><Action>ROOM SERVICE</Action><Room>101</Room><Ordernumber>OR-9</Ordernumber>"
    "<ITEM><Code>CS01</Code><Descrip>Club sandwich</Descrip><Quantity>1</Quantity>"
    "<Price>10.00</Price><Tax1>10</Tax1><Tax2>0</Tax2><Tax3>0</Tax3><Notes>-</Notes></ITEM>"
    "</ACTIONS>");
const std::string kStatement =
    Request("<ACTIONS><Action>GETSTATEMENT</Action><Room>101</Room></ACTIONS>");

std::string ErrorBody(const std::string& text) {
  return "<ZIRUVUZ><ERROR>" + text + "</ERROR></ZIRUVUZ>\r\n";
}

// Another station: a process of its own that takes a lock (args: what, table, record, signal
// folder), says so in the signal folder, and keeps it until told to release.
ZV_CHILD_ROLE(Station) {
  const std::string& what = args[0];
  const std::string signals = args[3] + "/";
  std::unique_ptr<xbase::Cursor> held;
  bool locked = true;
  if (what == "exclusive") {
    held = std::make_unique<xbase::Cursor>(
        args[1], xbase::CursorOptions{.mode = xbase::ShareMode::kExclusive});
  } else {
    held = std::make_unique<xbase::Cursor>(args[1]);
    if (what == "record") {
      held->GoTo(static_cast<uint32_t>(std::stoul(args[2])));
      locked = held->RLock();
    } else {
      locked = held->FLock();
    }
  }
  testing_support::TouchFile(signals + (locked ? "locked" : "failed"));
  return testing_support::WaitForFile(signals + "release", 600) ? 0 : 1;
}

// The test's side of a station: started holding its lock, released when it goes.
class Station {
 public:
  Station(const std::string& what, const std::string& table, uint32_t record) {
    process_ = testing_support::StartChild(
        "Station", {what, table, std::to_string(record), signals_.path().string()});
    EXPECT_TRUE(testing_support::WaitForFile(signals_.File("locked")))
        << "the station could not take its lock";
  }
  ~Station() {
    testing_support::TouchFile(signals_.File("release"));
    process_->Wait();
  }
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

 private:
  testing_support::TempDir signals_;
  std::unique_ptr<testing_support::ChildProcess> process_;
};

class LockWaitTest : public testing_support::ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    context_.waits =
        data::WaitPolicy(kBoundMs, [this](const std::string& line) { logged_.push_back(line); });
    // The tests post the same order more than once and expect each to be posted.
    context_.repeat_order_check = false;
  }

  std::string Table(const std::string& name) const { return dir_.File("BASES") + "/" + name; }

  // The record number of the ENC_FOL header of the folio `number`.
  uint32_t FolioHeader(const std::string& number) const {
    xbase::Cursor headers(Table("ENC_FOL"));
    for (headers.GoTop(); !headers.Eof(); headers.Skip()) {
      if (headers.Get("NUMERO").str == number) return headers.RecNo();
    }
    return 0;
  }

  // The folio of room 101's guest, as a posting to it shows.
  std::string FolioOf101() {
    EXPECT_NE(Process(kRoomService).find("Success"), std::string::npos);
    xbase::Cursor lines(Table("DET_FOL"));
    lines.GoTo(lines.RecCount());
    return lines.Get("NUMERO").str;
  }

  std::vector<std::string> logged_;
};

TEST_F(LockWaitTest, RequestGivesUpAfterTheBoundAnswersItsErrorAndWritesNothing) {
  const std::string folio = FolioOf101();
  struct Case {
    const char* name;
    std::string station_lock;  // what the other station holds (see the Station role)
    std::string table;
    uint32_t record;
    std::string request;
    std::string reply_body;
    std::string alert;
  } cases[] = {
      {"folio header record locked", "record", Table("ENC_FOL"), FolioHeader(folio), kRoomService,
       ErrorBody("Posting failed"), "El dato se encuentra bloqueado: ENC_FOL"},
      {"request log locked", "file", Table("LOG_XML"), 0, Request(kGetInfo101),
       ErrorBody("Table LOG_XML in use"), "El dato se encuentra bloqueado: LOG_XML"},
      {"folio lines open exclusively", "exclusive", Table("DET_FOL"), 0, kStatement,
       ErrorBody("Table DET_FOL in use"), "No se puede abrir archivo: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logged_.clear();
    const uint32_t lines = RecordCount(Table("DET_FOL"));
    const uint32_t items = RecordCount(Table("DET_FOL2"));
    const size_t log_records = LogRecords().size();
    const uint32_t start = clock_.tick();
    std::string reply;
    {
      Station station(c.station_lock, c.table, c.record);
      reply = Process(c.request);
    }

    EXPECT_TRUE(reply.ends_with(c.reply_body + "</soap:Body>\r\n</soap:Envelope>\r\n")) << reply;
    // The bound, one more try, and the pause after the reply: a request log that gave up does
    // not wait again for the reply's log.
    EXPECT_GE(clock_.tick() - start, kBoundMs + 1000);
    EXPECT_LE(clock_.tick() - start, kBoundMs + 100 + 1000);
    EXPECT_EQ(RecordCount(Table("DET_FOL")), lines);
    EXPECT_EQ(RecordCount(Table("DET_FOL2")), items);
    ASSERT_FALSE(logged_.empty());
    EXPECT_EQ(logged_.front().rfind("Alerta: " + c.alert, 0), 0u) << logged_.front();
    EXPECT_NE(logged_.back().find("the request gives up waiting"), std::string::npos);
    if (c.request != Request(kGetInfo101)) {
      EXPECT_EQ(LogRecords().size(), log_records + 2);
    }
  }
  EXPECT_TRUE(alerts_.empty()) << "no alert is shown while a request waits";
}

TEST_F(LockWaitTest, LockReleasedWithinTheBoundIsWaitedForAndItsAlertLoggedOnce) {
  const std::string folio = FolioOf101();
  auto holder = std::make_unique<xbase::Cursor>(Table("ENC_FOL"));
  holder->GoTo(FolioHeader(folio));
  ASSERT_TRUE(holder->RLock());
  const uint32_t start = clock_.tick();
  clock_.SetOnAdvance([&](uint32_t tick) {
    if (tick - start >= 12000 && holder) holder.reset();
  });
  const uint32_t lines = RecordCount(Table("DET_FOL"));
  EXPECT_NE(Process(kRoomService).find("<MESSAGE>Success</MESSAGE>"), std::string::npos);
  clock_.SetOnAdvance(nullptr);
  EXPECT_GT(RecordCount(Table("DET_FOL")), lines);
  ASSERT_EQ(logged_.size(), 1u);
  EXPECT_EQ(logged_[0].rfind("Alerta: El dato se encuentra bloqueado: ENC_FOL", 0), 0u);
  EXPECT_TRUE(alerts_.empty());
}

}  // namespace
}  // namespace exchange
