// A table error inside a request, with the program's error handler installed (headless): the
// request is answered first, as it is without a window, and the error window comes after the
// reply; nothing of the program is dispatched while the request runs; the error is logged and
// its mail queued at once. Outside a request the window still lets the operation run again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "frame/errors/error_handler.h"
#include "frame/errors/errorsys.h"
#include "lib/data/record_spool.h"
#include "lib/data/schema/layout.h"
#include "lib/data/wtable.h"
#include "lib/ui/handler_chain.h"
#include "platform/dynlib/library.h"
#include "platform/win/call_chain.h"
#include "platform/win/log.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "tests/exchange/exchange_fixture.h"
#include "tests/support/file_server_env.h"
#include "tests/support/headless.h"

using exchange::RequestLog;

namespace {

const bool kHeadless = (testing_support::RunHeadless(), true);

using testing_support::Envelope;
using testing_support::Login;

constexpr uint32_t kProbe = win::WM_USER + 11;

const std::string kRoomService = Envelope(
    Login("ZIRUVUZ", "ZV-2024") +
    "<ACTIONS><Action>ROOM SERVICE</Action><Room>101</Room><Ordernumber>R-77</Ordernumber>"
    "<ITEM><Code>CS01</Code><Descrip>Club</Descrip><Quantity>2</Quantity><Price>10.00</Price>"
    "<Tax1>10</Tax1><Tax2>5</Tax2><Tax3>0</Tax3></ITEM></ACTIONS>");
const std::string kGetStatement =
    Envelope(Login("ZIRUVUZ", "ZV-2024") +
             "<ACTIONS><Action>GETSTATEMENT</Action><Room>101</Room></ACTIONS>");

// What the window offered.
struct Seen {
  std::string message, detail;
  bool retry_enabled = false, ignore_enabled = false;
};

class RequestErrorTest : public testing_support::ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    win::EnsureApplication();
    for (const char* table : {"ERROR", "E_MSGS"}) {
      if (!std::filesystem::exists(Bases() + "/" + table + ".DBF")) {
        schema::CreateFromLayout(Bases(), *schema::FindLayout(table));
      }
    }
    frame::ERRORSYS();
    dynlib::SetModuleDirectory(dir_.path().string());  // no mail component there
    frame::SetProgramExit([](int code) { ADD_FAILURE() << "the program ended with " << code; });
    // The order of what happens: the connection side's events, the error window, the log, and
    // a message posted before the request.
    frame::ScriptErrorWindow([this](frame::ERROR_SPEC& window) {
      const auto enabled = [&](int id) {
        return win::IsWindowEnabled(win::GetDlgItem(window.hwnd, id));
      };
      seen_.push_back({window.MessageLine(), window.Detail(), enabled(frame::kRetryButton),
                       enabled(frame::kIgnoreButton)});
      side_.events.push_back("WINDOW");
      return frame::kIgnoreButton;
    });
    win::SetLogSink(
        [this](std::string_view line) { side_.events.push_back("LOG " + std::string(line)); });
    static const bool registered = ui::REGISTERCLASS("PROBE");  // once per process
    ASSERT_TRUE(registered);
    probe_ = win::CreateWindowEx(0, "PROBE", "", 0, 0, 0, 10, 10, 0, 0);
    ui::Subclass(probe_, [this](const ui::Message& m, const ui::PassOn&) -> intptr_t {
      if (m.message == kProbe) side_.events.push_back("PROBE");
      return 0;
    });
  }
  void TearDown() override {
    win::DestroyWindow(probe_);
    frame::ScriptErrorWindow({});
    frame::SetProgramExit({});
    dynlib::SetModuleDirectory("");
    data::SetRetryPolicy(nullptr);
    win::SetHandlerErrorCallback({});
    win::SetLogSink({});
    ExchangeFixture::TearDown();
  }

  std::string Bases() const { return dir_.File("BASES"); }
  uint32_t Records(const std::string& table) const {
    return xbase::Cursor(Bases() + "/" + table + ".DBF").RecCount();
  }
  std::string Descrip(uint32_t recno) const {
    xbase::Cursor log(Bases() + "/ERROR.DBF");
    log.GoTo(recno);
    return log.Get("DESCRIP").str;
  }
  // Where the first event holding `part` stands; the number of events when none does.
  size_t At(const std::string& part) const {
    const auto& events = side_.events;
    return std::find_if(events.begin(), events.end(),
                        [&](const std::string& e) { return e.find(part) != std::string::npos; }) -
           events.begin();
  }

  std::vector<Seen> seen_;
  win::Hwnd probe_ = 0;
};

TEST_F(RequestErrorTest, TheRequestIsAnsweredBeforeTheErrorWindowOpens) {
  struct Case {
    const char* name;
    std::string request;
    int mail_sending;         // XEMAILSEND
    std::string reply_body;   // "" for none: the connection is closed, the error goes up
    const char* after_reply;  // what comes after the reply or the close
  } cases[] = {
      // The folio lines' table is missing: the posting's open fails after the stay was found,
      // and the posting's own error reply goes out.
      {"ROOM SERVICE", kRoomService, 0, "<ZIRUVUZ><ERROR>Posting failed</ERROR></ZIRUVUZ>\r\n",
       "WINDOW"},
      {"GETSTATEMENT", kGetStatement, 0, "", "WINDOW"},
      // Mailed at once, the mail's own failure box would be a loop inside the request.
      {"mailed directly", kGetStatement, 1, "", "message box [Error] Error loading SEE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen_.clear();
    side_ = testing_support::RecordingSide();
    settings::Current().XEMAILSEND = c.mail_sending;
    const uint32_t logged = Records("ERROR"), queued = Records("E_MSGS");
    std::filesystem::rename(Bases() + "/DET_FOL.DBF", Bases() + "/GONE.DBF");
    ASSERT_TRUE(win::PostMessage(probe_, kProbe, 0, 0));

    bool raised = false;
    try {
      exchange::PROCESSREQUEST(context_, kConnection, c.request);
    } catch (const data::DataError& e) {
      raised = true;
      EXPECT_TRUE(e.reported()) << "its window has been shown";
    }
    std::filesystem::rename(Bases() + "/GONE.DBF", Bases() + "/DET_FOL.DBF");

    EXPECT_EQ(raised, c.reply_body.empty());
    EXPECT_EQ(testing_support::BodyOf(side_.sent),
              c.reply_body.empty() ? "no body in: " : c.reply_body);
    // Sent or not, the connection is closed before anything is shown or dispatched.
    const size_t closed = At("CLOSE");
    ASSERT_LT(closed, side_.events.size());
    if (!c.reply_body.empty()) {
      EXPECT_LT(At("SEND"), closed);
    }
    // The message posted before the request is dispatched by the first loop that runs.
    for (const std::string later : {c.after_reply, "PROBE", "LOG ERROR DE SISTEMA: "}) {
      EXPECT_LT(At(later), side_.events.size()) << later << " never came";
      EXPECT_GT(At(later), closed) << later << " came inside the request";
    }
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_FALSE(seen_[0].retry_enabled) << "the request has been answered: nothing to retry";
    EXPECT_TRUE(seen_[0].ignore_enabled);
    // The calls are those of the moment the error arose.
    EXPECT_NE(seen_[0].detail.find("Called from PROCESSREQUEST("), std::string::npos)
        << seen_[0].detail;

    ASSERT_EQ(Records("ERROR"), logged + 1);
    EXPECT_NE(Descrip(logged + 1).find("DET_FOL"), std::string::npos) << Descrip(logged + 1);
    EXPECT_EQ(Records("E_MSGS"), queued + (c.mail_sending == 1 ? 0 : 1));
  }
}

TEST_F(RequestErrorTest, OutsideARequestTheWindowStillRunsTheOperationAgain) {
  Process(kGetStatement);  // a request before leaves nothing in force
  std::filesystem::rename(Bases() + "/DET_FOL.DBF", Bases() + "/GONE.DBF");
  frame::ScriptErrorWindow([this](frame::ERROR_SPEC& window) {
    seen_.push_back({window.MessageLine(), window.Detail(),
                     win::IsWindowEnabled(win::GetDlgItem(window.hwnd, frame::kRetryButton))});
    std::filesystem::rename(Bases() + "/GONE.DBF", Bases() + "/DET_FOL.DBF");  // fixed meanwhile
    return frame::kRetryButton;
  });
  data::TableHandle table = data::USE("DET_FOL");
  EXPECT_TRUE(table->Used());
  data::KILLTABLA(table);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_TRUE(seen_[0].retry_enabled);
}

// The tables' file server goes away under a request: the request fails at once without a window,
// a mail or an event of its own (its server says the outage once for all), and the ERROR row is
// handed to the request's server to write, or keep, once the tables take it.
TEST_F(RequestErrorTest, ALostFileServerOpensNoWindowAndItsRowWaitsForTheTables) {
  RequestLog spool(dir_.File("ziruvuz.spool"),
                   [](const std::string& line) { ADD_FAILURE() << line; });
  context_.request_log = &spool;
  testing_support::FileServerEnv file_server;
  tables_.Close();
  xbase::SetEnv(&file_server);
  tables_.Open();
  const uint32_t logged = Records("ERROR");
  file_server.GoAway();
  EXPECT_NE(testing_support::BodyOf(Process(kRoomService)).find("Posting failed"),
            std::string::npos);
  ASSERT_EQ(side_.storage_failures.size(), 1u);
  EXPECT_EQ(side_.storage_failures[0].fault, xbase::StorageFault::kUnreachable);
  EXPECT_EQ(seen_.size(), 0u) << seen_[0].message;

  file_server.Return();
  tables_.Abandon();
  tables_.Open();
  EXPECT_GT(spool.Replay(data::ApplyToTable), 1u);  // the request, its reply and the ERROR row
  ASSERT_EQ(Records("ERROR"), logged + 1);
  EXPECT_NE(Descrip(logged + 1).find("the file server cannot be reached"), std::string::npos)
      << Descrip(logged + 1);
  tables_.Abandon();
  xbase::SetEnv(nullptr);
  tables_.Open();
}

}  // namespace
