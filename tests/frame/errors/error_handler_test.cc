// The error handler end to end on the offscreen platform: which errors are answered quietly,
// what the error window shows and allows, what each answer returns, what is logged and queued,
// re-entry while the window is open, the transaction rollback step, and errors that reach the
// handler from the data layer and from window message handlers.
#include "frame/errors/error_handler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include "frame/errors/errorsys.h"
#include "lib/data/date_time.h"
#include "lib/data/work_areas.h"
#include "lib/data/write_protocol.h"
#include "lib/data/wtable.h"
#include "lib/ui/control_window.h"
#include "lib/ui/handler_chain.h"
#include "lib/ui/wdiag.h"
#include "platform/callchain/call_scope.h"
#include "platform/clock/clock.h"
#include "platform/win/call_chain.h"
#include "platform/win/log.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "tests/lib/data/data_fixture.h"
#include "tests/support/environment.h"
#include "tests/support/headless.h"
#include "tests/support/recording_event_sink.h"

namespace {

// Drives frame::HandleError directly, and through frame::ERRORSYS for errors raised by data::USE
// and by window message handlers. frame::ScriptErrorWindow replaces the user: its callback gets
// the open ERROR_SPEC window, Look reads what it shows, and the callback returns the control
// pressed. The fixture creates the tables the handler writes, sends log lines to log_, and
// replaces program exit with a recorder in exit_code_, so a quit is seen without ending the
// process. Each case is judged by the Answer returned, the records added to ERROR and E_MSGS, and
// the window text. kHeadless runs RunHeadless during static initialization, before any test runs.
const bool kHeadless = (testing_support::RunHeadless(), true);

using frame::Answer;

// What the scripted user saw in the window.
struct Seen {
  std::string title, message, detail;
  bool retry_enabled = false, ignore_enabled = false;
};

// Reads the title, the message and detail edits, and whether Retry and Ignore are enabled, all
// while the script callback runs and the window is still open.
Seen Look(frame::ERROR_SPEC& window) {
  auto enabled = [&](int id) { return win::IsWindowEnabled(win::GetDlgItem(window.hwnd, id)); };
  return {win::GetWindowText(window.hwnd),
          win::GetWindowText(win::GetDlgItem(window.hwnd, frame::kMessageEdit)),
          win::GetWindowText(win::GetDlgItem(window.hwnd, frame::kDetailEdit)),
          enabled(frame::kRetryButton), enabled(frame::kIgnoreButton)};
}

data::ErrorObject OpenError() {
  data::ErrorObject error;
  error.GENCODE = data::EG_OPEN;
  error.SUBCODE = 1021;
  error.OSCODE = 2;
  error.SUBSYSTEM = "DBFCDX";
  error.DESCRIPTION = "Open error";
  error.OPERATION = "USE";
  error.FILENAME = "BASES/DET_FOL.DBF";
  error.CANRETRY = true;
  error.CANDEFAULT = true;
  return error;
}

class ErrorHandlerTest : public testing_support::DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    win::EnsureApplication();
    // The handler writes ERROR records, the E_MSGS mail queue, LOG_E_S and LOG_ROLL; NEGOCIOS is
    // also opened by the quit and retry tests.
    for (const char* table : {"ERROR", "E_MSGS", "LOG_E_S", "LOG_ROLL", "NEGOCIOS", "LOG_DIAG"}) {
      Create(table);
    }
    settings::Current().EXT_MODULO = "REN";
    settings::Current().XEMAILDEST = "it@example.com";
    settings::Current().XEMAIL_ID = "HTL01";
    win::SetLogSink([this](std::string_view line) { log_.emplace_back(line); });
    // A quit records its exit code here instead of ending the process; the death test restores the
    // real exit on purpose.
    frame::SetProgramExit([this](int code) { exit_code_ = code; });
  }
  void TearDown() override {
    // Every hook set in SetUp or by a test is undone so that none reaches the next test.
    frame::ScriptErrorWindow({});
    frame::SetProgramExit({});
    data::SetRetryPolicy(nullptr);
    win::SetHandlerErrorCallback({});
    win::SetLogSink({});
    // Tests expect XINERRORSYS to be false after each HandleError; resetting it keeps a failed
    // test from leaving it set.
    settings::Current().XINERRORSYS = false;
    DataFixture::TearDown();
  }

  // Answers every window with `control`, remembering what it showed.
  void Press(int control) {
    // The callback returns `control` every time, so the scripted answer also serves any later
    // window in the same test.
    frame::ScriptErrorWindow([this, control](frame::ERROR_SPEC& window) {
      seen_.push_back(Look(window));
      return control;
    });
  }
  uint32_t Records(const std::string& table) {
    xbase::Cursor cursor(TablePath(table));
    return cursor.RecCount();
  }
  std::string Field(const std::string& table, uint32_t recno, const std::string& field) {
    xbase::Cursor cursor(TablePath(table));
    cursor.GoTo(recno);
    std::string text = cursor.Get(field).str;
    // Character fields are padded with blanks, so trailing blanks are cut. For an all-blank field
    // find_last_not_of returns npos, npos + 1 wraps to 0, and the whole text is erased, giving "".
    return text.erase(text.find_last_not_of(' ') + 1);
  }
  bool Logged(const std::string& text) {
    for (const std::string& line : log_) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  zvclock::FakeClock clock_;
  std::vector<Seen> seen_;
  std::vector<std::string> log_;
  std::optional<int> exit_code_;
};

TEST_F(ErrorHandlerTest, AnswersByTheErrorAndTheChoice) {
  // Copies OpenError and applies `change`, so each case differs from the open error only in the
  // fields it sets.
  auto with = [](auto change) {
    data::ErrorObject error = OpenError();
    change(error);
    return error;
  };
  // The first six cases are answered without a window: division by zero and the two server
  // subcodes get kZero, while a sharing violation and an append lock get kDefault. The rest open
  // the window, and the press, the enabled buttons and the quit decide the answer.
  struct Case {
    const char* name;
    data::ErrorObject error;
    int press;  // the control the user presses; a disabled one is not pressable
    Answer answer;
    bool window;
    std::string message;  // "" when there is no window
    bool retry_enabled = false, ignore_enabled = false;
    bool quits = false;
  } cases[] = {
      {"division by zero", with([](auto& e) { e.GENCODE = data::EG_ZERODIV; }), 0, Answer::kZero,
       false, ""},
      {"sharing violation at open", with([](auto& e) { e.OSCODE = 32; }), 0, Answer::kDefault,
       false, ""},
      {"server sharing violation", with([](auto& e) { e.GENCODE = 2006, e.OSCODE = 32; }), 0,
       Answer::kDefault, false, ""},
      {"append lock", with([](auto& e) { e.GENCODE = data::EG_APPENDLOCK; }), 0, Answer::kDefault,
       false, ""},
      {"server code 6313", with([](auto& e) { e.SUBCODE = 6313; }), 0, Answer::kZero, false, ""},
      {"server code 6102", with([](auto& e) { e.SUBCODE = 6102; }), 0, Answer::kZero, false, ""},
      {"sharing violation without default",
       with([](auto& e) { e.OSCODE = 32, e.CANDEFAULT = false, e.CANRETRY = false; }),
       frame::kQuitButton, Answer::kZero, true, "Error DBFCDX/1021  Open error: BASES/DET_FOL.DBF",
       false, false, true},
      {"retry", OpenError(), frame::kRetryButton, Answer::kRetry, true,
       "Error DBFCDX/1021  Open error: BASES/DET_FOL.DBF", true, true},
      {"ignore, operation without file", with([](auto& e) { e.FILENAME.clear(); }),
       frame::kIgnoreButton, Answer::kDefault, true, "Error DBFCDX/1021  Open error: USE", true,
       true},
      {"warning with neither file nor operation, no subsystem or subcode", with([](auto& e) {
         e = {};
         e.SEVERITY = 1, e.DESCRIPTION = "Bound error", e.CANDEFAULT = true;
       }),
       frame::kIgnoreButton, Answer::kDefault, true,
       "Warning ???"
       "/???  Bound error",
       false, true},
      {"retry not allowed: the close box ignores", with([](auto& e) { e.CANRETRY = false; }),
       frame::kRetryButton, Answer::kDefault, true,
       "Error DBFCDX/1021  Open error: BASES/DET_FOL.DBF", false, true},
      {"no default: the close box quits", with([](auto& e) { e.CANDEFAULT = false; }),
       frame::kIgnoreButton, Answer::kZero, true,
       "Error DBFCDX/1021  Open error: BASES/DET_FOL.DBF", true, false, true},
  };
  // Record counts are taken before each case so that each case adds either nothing or exactly one
  // ERROR and one E_MSGS record.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen_.clear();
    exit_code_.reset();
    const uint32_t errors = Records("ERROR"), queued = Records("E_MSGS");
    Press(c.press);
    // The call chain is given as name and line pairs, innermost first.
    EXPECT_EQ(frame::HandleError(c.error, {{"ERRORSYS", 12}, {"EXCHANGE:WM_TIMER", 0}}), c.answer);
    ASSERT_EQ(seen_.size(), c.window ? 1u : 0u);
    EXPECT_EQ(Records("ERROR"), errors + (c.window ? 1 : 0));
    EXPECT_EQ(Records("E_MSGS"), queued + (c.window ? 1 : 0));
    // Only cases that quit record the code 1; every other case leaves exit_code_ empty.
    EXPECT_EQ(exit_code_, c.quits ? std::optional<int>(1) : std::nullopt);
    EXPECT_FALSE(settings::Current().XINERRORSYS);
    if (!c.window) continue;
    EXPECT_EQ(seen_[0].title, "ERROR DE SISTEMA");
    EXPECT_EQ(seen_[0].message, c.message);
    EXPECT_EQ(seen_[0].retry_enabled, c.retry_enabled);
    EXPECT_EQ(seen_[0].ignore_enabled, c.ignore_enabled);
    // The newest ERROR record's DESCRIP holds the same message line the window showed.
    EXPECT_EQ(Field("ERROR", Records("ERROR"), "DESCRIP"), c.message);
  }
}

TEST_F(ErrorHandlerTest, LogsTheRecordAndQueuesTheMailWithHeaderAndCalls) {
  settings::Current().XEMAILNAME = "Hotel Uno";
  settings::Current().XEMAILADDR = "hotel@example.com";
  Press(frame::kIgnoreButton);
  testing_support::RecordingEventSink event_log;
  frame::HandleError(OpenError(), {{"ERRORSYS", 12}, {"EXCHANGE:WM_TIMER", 0}, {"#32770", 7}});

  const std::string message = "Error DBFCDX/1021  Open error: BASES/DET_FOL.DBF";
  const std::string detail =
      "File: BASES/DET_FOL.DBF GenCode: 21 OsCode: 2\r\nCalled from ERRORSYS(12)\r\n"
      "Called from #32770(7)\r\n";
  const std::string stamp =
      "Fecha/H.: " + data::DateToText(data::LocalDate()) + " " + data::LocalTime() + "\r\n";
  const std::string detail_text = Field("ERROR", 1, "DETALLE");
  // rfind(..., 0) == 0 tests that the record starts with the module line followed by the date and
  // time stamp.
  EXPECT_EQ(detail_text.rfind("M\xF3"
                              "dulo  : REN\r\n" +
                                  stamp,
                              0),
            0u)
      << detail_text;
  EXPECT_NE(detail_text.find("\r\nV32 WinUser : "), std::string::npos);
  // In the ERROR record the message and detail are separated by CR CR LF, while the mail body
  // below uses CR LF CR LF.
  EXPECT_NE(detail_text.find(message + "\r\r\n" + detail), std::string::npos) << detail_text;

  EXPECT_EQ(Field("E_MSGS", 1, "TO_USER"), "it@example.com");
  EXPECT_EQ(Field("E_MSGS", 1, "SUBJECT"), "Error: HTL01");
  EXPECT_EQ(Field("E_MSGS", 1, "USERNAME"), "Hotel Uno");
  EXPECT_EQ(Field("E_MSGS", 1, "USERADDR"), "hotel@example.com");
  xbase::Cursor queue(TablePath("E_MSGS"));
  queue.GoTo(1);
  // The queued mail is marked ready (LISTO 1) but not sent (ENVIADO 0).
  EXPECT_EQ(queue.Get("ENVIADO").num, 0);
  EXPECT_EQ(queue.Get("LISTO").num, 1);
  EXPECT_NE(Field("E_MSGS", 1, "BODY").find(message + "\r\n\r\n" + detail), std::string::npos);
  // Headless: the error went to the log too.
  EXPECT_TRUE(Logged("ERROR DE SISTEMA: " + message));
  // And to the system's event log, once, as an error: the message line and the calls.
  ASSERT_EQ(event_log.events().size(), 1u);
  EXPECT_EQ(event_log.events()[0].level, eventlog::Level::kError);
  // The event-log text is the message line, CR LF, then the detail with its call lines.
  EXPECT_EQ(event_log.events()[0].text, message + "\r\n" + detail);
}

TEST_F(ErrorHandlerTest, QuittingMarksTheLoginRecord) {
  // XREC_E_S holds the record number Add returned, which tells the handler which login record to
  // mark on quitting.
  settings::Current().XREC_E_S = Add("LOG_E_S", {{"USUARIO", testing_support::Text("ADM")}});
  Press(frame::kQuitButton);
  frame::HandleError(OpenError(), {{"ERRORSYS", 12}});
  EXPECT_EQ(exit_code_, 1);
  EXPECT_EQ(Field("LOG_E_S", 1, "ERR_CHECK"), "*");
  EXPECT_EQ(Field("LOG_E_S", 1, "HORA_SAL"), data::LocalTime());
  const std::string summary = Field("LOG_E_S", 1, "DESC_ERR");
  // The summary starts with the message and "|", lists calls as " > NAME(LINE)", and holds no CR
  // or LF, so it stays on one line.
  EXPECT_EQ(summary.rfind("Error DBFCDX/1021  Open error: BASES/DET_FOL.DBF|", 0), 0u);
  EXPECT_NE(summary.find(" > ERRORSYS(12)"), std::string::npos) << summary;
  EXPECT_EQ(summary.find_first_of("\r\n"), std::string::npos);
}

TEST_F(ErrorHandlerTest, LaterErrorOpensANewWindowAndReentryOpensNone) {
  std::vector<Answer> inner;
  int windows = 0;
  frame::ScriptErrorWindow([&](frame::ERROR_SPEC& window) {
    ++windows;
    seen_.push_back(Look(window));
    // A timer's error while this window waits: logged, answered without a second window.
    data::ErrorObject second = OpenError();
    // A HandleError made while the window is waiting opens no second window: with a default it
    // answers kDefault, without one kZero, and each call still adds an ERROR and an E_MSGS record,
    // so three of each.
    inner.push_back(frame::HandleError(second, {}));
    second.CANDEFAULT = false;
    inner.push_back(frame::HandleError(second, {}));
    return frame::kIgnoreButton;
  });
  EXPECT_EQ(frame::HandleError(OpenError(), {}), Answer::kDefault);
  EXPECT_EQ(windows, 1);
  EXPECT_EQ(inner, (std::vector<Answer>{Answer::kDefault, Answer::kZero}));
  EXPECT_EQ(Records("ERROR"), 3u);
  EXPECT_EQ(Records("E_MSGS"), 3u);

  // Once the first window has closed, a later error opens a window again.
  EXPECT_EQ(frame::HandleError(OpenError(), {}), Answer::kDefault);
  EXPECT_EQ(windows, 2);
}

TEST_F(ErrorHandlerTest, QuitMessageDuringTheWaitCountsAsQuitting) {
  frame::ScriptErrorWindow([](frame::ERROR_SPEC&) {
    // The script returns kNoAnswer after a quit message is posted; the handler takes this as
    // quitting, records exit code 1 and answers kDefault.
    win::PostQuitMessage(0);  // the frame is being closed meanwhile, and nobody answers
    return frame::kNoAnswer;
  });
  EXPECT_EQ(frame::HandleError(OpenError(), {}), Answer::kDefault);
  EXPECT_EQ(exit_code_, 1);
  EXPECT_FALSE(settings::Current().XINERRORSYS);
  win::Msg msg;
  // Drains the posted quit message so that it does not stay in the queue.
  while (win::PeekMessage(&msg, win::PM_REMOVE)) {
  }
}

TEST_F(ErrorHandlerTest, QuittingClosesEveryTableAndEndsWithCodeOne) {
  // The threadsafe style runs the child by starting the test binary again, so the child repeats
  // the whole test, fixture setup included.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child process runs this test afresh: it works in the parent's program directory.
  testing_support::SetEnvironment("ZV_QUIT_TEST_DIR", dir_.path().string(), /*overwrite=*/false);
  const std::string program_dir = std::getenv("ZV_QUIT_TEST_DIR");
  auto quit_with_a_record_pending = [&] {
    settings::Current().PATH = program_dir + "/";
    // Restores the real program exit so the child really ends with code 1.
    frame::SetProgramExit({});
    data::TableHandle businesses = data::USE("NEGOCIOS");
    data::AddNewRecord(*businesses);
    businesses->FieldPut("CODIGO", testing_support::Text("PENDIENTE"));
    Press(frame::kQuitButton);
    frame::HandleError(OpenError(), {});
  };
  EXPECT_EXIT(quit_with_a_record_pending(), ::testing::ExitedWithCode(1), "");
  testing_support::UnsetEnvironment("ZV_QUIT_TEST_DIR");
  ASSERT_EQ(Records("NEGOCIOS"), 1u);
  // The appended record is on disk after the child's exit, so quitting closed the tables with the
  // pending record written.
  EXPECT_EQ(Field("NEGOCIOS", 1, "CODIGO"), "PENDIENTE");
}

TEST_F(ErrorHandlerTest, OpenServerTransactionIsRolledBackAndLogged) {
  // With the server driver and an open transaction (XADSTRANS 1), the handler rolls back: it
  // clears XADSTRANS, writes one LOG_ROLL record with the message and XUSER_ABREVIA, and closes
  // every table.
  settings::Current().DEF_RDD = "ADSCDX";
  settings::Current().XADSTRANS = 1;
  settings::Current().XUSER_ABREVIA = "ADM";
  Press(frame::kIgnoreButton);
  frame::HandleError(OpenError(), {});
  EXPECT_EQ(settings::Current().XADSTRANS, 0);
  ASSERT_EQ(Records("LOG_ROLL"), 1u);
  EXPECT_EQ(Field("LOG_ROLL", 1, "MOTIVO"), "Error DBFCDX/1021  Open error: BASES/DET_FOL.DBF");
  EXPECT_EQ(Field("LOG_ROLL", 1, "USUARIO"), "ADM");
  EXPECT_EQ(Field("LOG_ROLL", 1, "NEGOCIO"), "");
  EXPECT_EQ(data::LowestFreeArea(), 1) << "every table closed";

  // Without an open transaction nothing is rolled back.
  frame::HandleError(OpenError(), {});
  EXPECT_EQ(Records("LOG_ROLL"), 1u);
}

TEST_F(ErrorHandlerTest, WindowLooksRight) {
  frame::ScriptErrorWindow([](frame::ERROR_SPEC& window) {
    // Saves a picture of the window under ZV_RENDER_DIR, then checks the empty free edit and the
    // captions of the three buttons.
    EXPECT_TRUE(win::SaveWindowImage(window.hwnd, std::string(ZV_RENDER_DIR) + "/ERROR_SPEC.png"));
    EXPECT_EQ(win::GetWindowText(win::GetDlgItem(window.hwnd, frame::kFreeEdit)), "");
    EXPECT_EQ(win::GetWindowText(win::GetDlgItem(window.hwnd, frame::kRetryButton)), "Reintentar");
    EXPECT_EQ(win::GetWindowText(win::GetDlgItem(window.hwnd, frame::kIgnoreButton)), "Ignorar");
    EXPECT_EQ(win::GetWindowText(win::GetDlgItem(window.hwnd, frame::kQuitButton)), "Salir");
    return frame::kIgnoreButton;
  });
  frame::HandleError(OpenError(), {{"ERRORSYS", 12}, {"EXCHANGE:WM_TIMER", 40}});
}

TEST_F(ErrorHandlerTest, RetryRunsTheFailedOpenAgain) {
  // ERRORSYS installs the handler, so failures inside data::USE reach the scripted window.
  frame::ERRORSYS();
  std::filesystem::remove(TablePath("NEGOCIOS"));
  std::filesystem::remove(Bases() + "/NEGOCIOS.CDX");
  frame::ScriptErrorWindow([this](frame::ERROR_SPEC& window) {
    seen_.push_back(Look(window));
    // The callback creates the table before answering Retry, so the retried open finds it and USE
    // returns an open table.
    Create("NEGOCIOS");  // what the user fixes before pressing "Reintentar"
    return frame::kRetryButton;
  });
  data::TableHandle table = data::USE("NEGOCIOS");
  EXPECT_TRUE(table->Used());
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_NE(seen_[0].message.find("NEGOCIOS"), std::string::npos) << seen_[0].message;
  EXPECT_NE(seen_[0].detail.find("Called from ERRORSYS("), std::string::npos);
  data::KILLTABLA(table);

  // Ignored, the open fails once: the error reaches its caller already reported.
  std::filesystem::remove(TablePath("NEGOCIOS"));
  Press(frame::kIgnoreButton);
  try {
    data::USE("NEGOCIOS");
    ADD_FAILURE() << "the open cannot succeed";
  } catch (const data::DataError& e) {
    // After Ignore the open error is still thrown, and reported() is true because the window has
    // already shown it.
    EXPECT_TRUE(e.reported());
  }
  EXPECT_EQ(seen_.size(), 2u);
}

// With WM_USER at 1024, kFail is 1031, which appears as the "MSG1031" in ERRTEST:MSG1031.
constexpr uint32_t kFail = win::WM_USER + 7;

// A window of class ERRTEST whose handler runs `raise` when it receives kFail.
win::Hwnd WindowFailingWith(std::function<void()> raise) {
  // The static local registers the class once per process, even though several tests call this
  // function.
  static const bool registered = ui::REGISTERCLASS("ERRTEST");  // once per process
  EXPECT_TRUE(registered);
  win::Hwnd window = win::CreateWindowEx(0, "ERRTEST", "", 0, 0, 0, 10, 10, 0, 0);
  // The subclass handler returns 0 for every message and runs `raise` only for kFail.
  ui::Subclass(window, [raise](const ui::Message& m, const ui::PassOn&) -> intptr_t {
    if (m.message == kFail) raise();
    return 0;
  });
  return window;
}

TEST_F(ErrorHandlerTest, ExceptionEscapingAMessageHandlerReachesTheHandler) {
  frame::ERRORSYS();
  win::Hwnd window = WindowFailingWith([] { throw std::out_of_range("folio line 12 of 10"); });
  Press(frame::kIgnoreButton);
  // The exception does not escape SendMessage: the handler reports it, Ignore is pressed, and the
  // message result is 0.
  EXPECT_EQ(win::SendMessage(window, kFail, 0, 0), 0);
  // Posted, it arrives through the toolkit's event loop: nothing may unwind into it.
  win::PostMessage(window, kFail, 0, 0);
  {
    // The posted kFail is handled inside a nested loop by DispatchPending, which makes the second
    // window.
    win::NestedLoopScope nested;
    win::DispatchPending();
  }
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(seen_[0].message,
            "Error ???"
            "/???  folio line 12 of 10: ERRTEST:MSG1031");
  EXPECT_FALSE(seen_[0].retry_enabled);
  EXPECT_TRUE(seen_[0].ignore_enabled);
  EXPECT_NE(seen_[0].detail.find("GenCode: 2 OsCode: 0\r\nCalled from ERRORSYS("),
            std::string::npos)
      << seen_[0].detail;
  EXPECT_NE(seen_[0].detail.find("Called from ERRTEST:MSG1031("), std::string::npos);
  win::DestroyWindow(window);
}

// The names of the "Called from NAME(LINE)" lines of a detail text, in their order.
std::vector<std::string> CalledFrom(const std::string& detail) {
  std::vector<std::string> names;
  const std::string prefix = "Called from ";
  // Each search starts at at + 1 so it finds the next prefix; the name runs up to the following
  // '('. For "Called from MAIN(3)" this gives "MAIN".
  for (size_t at = detail.find(prefix); at != std::string::npos; at = detail.find(prefix, at + 1)) {
    const size_t start = at + prefix.size();
    names.push_back(detail.substr(start, detail.find('(', start) - start));
  }
  return names;
}

TEST_F(ErrorHandlerTest, ErrorInsideNamedOperationsListsTheirChainFromTheHandlerOutward) {
  frame::ERRORSYS();
  Press(frame::kIgnoreButton);
  std::filesystem::remove(TablePath("NEGOCIOS"));
  {
    callchain::CallScope program("MAIN");
    callchain::CallScope frame_init("PRINCIPAL:INIT");
    // The failing USE adds its own "USE NEGOCIOS" entry inside PRINCIPAL:INIT and MAIN.
    EXPECT_THROW(data::USE("NEGOCIOS"), data::DataError);
  }
  // Raised inside a message handler, from an operation that unwound before the handler ran.
  win::Hwnd window = WindowFailingWith([] {
    callchain::CallScope request("PROCESSREQUEST");
    callchain::CallScope posting("ADD_CARGO");
    throw std::out_of_range("folio line 12 of 10");
  });
  {
    callchain::CallScope loop("EXEC22");
    // EXEC22 surrounds the SendMessage, so it comes after ERRTEST:MSG1031 in the chain.
    win::SendMessage(window, kFail, 0, 0);
  }
  win::DestroyWindow(window);

  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(CalledFrom(seen_[0].detail),
            (std::vector<std::string>{"ERRORSYS", "USE NEGOCIOS", "PRINCIPAL:INIT", "MAIN"}))
      << seen_[0].detail;
  EXPECT_EQ(CalledFrom(seen_[1].detail),
            (std::vector<std::string>{"ERRORSYS", "ADD_CARGO", "PROCESSREQUEST", "ERRTEST:MSG1031",
                                      "EXEC22"}))
      << seen_[1].detail;
  // The message line names the innermost operation the error escaped from.
  EXPECT_EQ(seen_[1].message,
            "Error ???"
            "/???  folio line 12 of 10: ADD_CARGO");
}

TEST_F(ErrorHandlerTest, DialogTakesCommandsAgainAfterACommandRaised) {
  frame::ERRORSYS();
  auto dialog = std::make_shared<ui::WDIAG>();
  ASSERT_EQ(dialog->Init(nullptr, "EXCHANGE"), dialog.get());
  ui::WPUSHBUTTON button;
  button.Init(dialog.get(), 201);
  int runs = 0;
  dialog->Add(button, [&runs](ui::WDIALOG&, ui::WCONTROLWINDOW&, int) -> ui::Result {
    // Only the first click throws; the second runs normally, which shows the dialog still takes
    // commands after the report.
    if (++runs == 1) throw std::runtime_error("posting failed");
    return 0;
  });
  Press(frame::kIgnoreButton);
  for (int click = 0; click < 2; ++click) {
    win::SendMessage(dialog->hwnd, win::WM_COMMAND, win::MakeWParam(201, win::BN_CLICKED),
                     button.hWnd);
  }
  EXPECT_EQ(runs, 2);
  // The single window comes from the first click; the detail names the dialog and message as
  // EXCHANGE:WM_COMMAND.
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_NE(seen_[0].detail.find("Called from EXCHANGE:WM_COMMAND("), std::string::npos)
      << seen_[0].detail;
  win::DestroyWindow(dialog->hwnd);
}

}  // namespace
