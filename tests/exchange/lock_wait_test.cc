// A request under the server's bounded wait rule, while another station holds a table or a
// record it needs: it gives up after the bound, answers its error reply, writes nothing and
// logs the alerts of its wait instead of showing them. A lock released in time is waited for.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "lib/data/wait_policy.h"
#include "tests/exchange/exchange_fixture.h"
#include "tests/exchange/table_rows.h"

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

// Another station: a child process that takes a lock, says so through a pipe, and keeps it
// until it is ended.
class Station {
 public:
  explicit Station(const std::function<bool()>& take_lock) {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      const bool locked = take_lock();
      if (::write(ready[1], locked ? "L" : "F", 1) != 1) ::_exit(2);
      ::pause();
      ::_exit(0);
    }
    char byte = 0;
    EXPECT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'L') << "the station could not take its lock";
    ::close(ready[0]);
    ::close(ready[1]);
  }
  ~Station() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

 private:
  pid_t pid_ = -1;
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
    std::function<bool()> station_lock;
    std::string request;
    std::string reply_body;
    std::string alert;
  } cases[] = {
      {"folio header record locked",
       [&] {
         static std::unique_ptr<xbase::Cursor> held;
         held = std::make_unique<xbase::Cursor>(Table("ENC_FOL"));
         held->GoTo(FolioHeader(folio));
         return held->RLock();
       },
       kRoomService, ErrorBody("Posting failed"), "El dato se encuentra bloqueado: ENC_FOL"},
      {"request log locked",
       [&] {
         static std::unique_ptr<xbase::Cursor> held;
         held = std::make_unique<xbase::Cursor>(Table("LOG_XML"));
         return held->FLock();
       },
       Request(kGetInfo101), ErrorBody("Table LOG_XML in use"),
       "El dato se encuentra bloqueado: LOG_XML"},
      {"folio lines open exclusively",
       [&] {
         static std::unique_ptr<xbase::Cursor> held;
         held = std::make_unique<xbase::Cursor>(
             Table("DET_FOL"), xbase::CursorOptions{.mode = xbase::ShareMode::kExclusive});
         return true;
       },
       kStatement, ErrorBody("Table DET_FOL in use"), "No se puede abrir archivo: "},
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
      Station station(c.station_lock);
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
