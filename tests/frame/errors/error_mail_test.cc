// Errors mailed straight away (XEMAILSEND 1): the mail goes through the mail component to the
// configured server instead of the queue; when the component or the server fails, a message
// says so and the window still opens.
#include "frame/errors/error_mail.h"

#include <gtest/gtest.h>

#include <fstream>

#include "frame/errors/error_handler.h"
#include "platform/clock/clock.h"
#include "platform/dynlib/library.h"
#include "platform/progdir/program_dir.h"
#include "platform/win/log.h"
#include "platform/win/profile.h"
#include "platform/win/window.h"
#include "tests/lib/data/data_fixture.h"
#include "tests/support/headless.h"
#include "tests/support/smtp_sink.h"

namespace {

// Checks direct mailing of errors and notices (XEMAILSEND 1) through the mail component. The
// component is loaded from the directory given to dynlib::SetModuleDirectory and sends to a local
// port set in XEMAIL_SMTP_PORT, where an SmtpSink records sessions or a SilentListener stays mute.
// The error window is scripted to press Ignore and counts into windows_, and log lines go to log_.
// Mail timeouts are shortened in SetUp and restored in TearDown. ziruvuz.ini in the program
// directory, written by WriteIni, decides whether a password may go without TLS. kHeadless runs
// RunHeadless during static initialization, before any test runs.
const bool kHeadless = (testing_support::RunHeadless(), true);

using testing_support::SilentListener;
using testing_support::SmtpSink;

data::ErrorObject WriteError() {
  data::ErrorObject error;
  error.GENCODE = data::EG_WRITE;
  error.SUBCODE = 1024;
  error.SUBSYSTEM = "DBFCDX";
  error.DESCRIPTION = "Write error";
  error.FILENAME = "BASES/DET_FOL.DBF";
  error.CANDEFAULT = true;
  return error;
}

class ErrorMailTest : public testing_support::DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    win::EnsureApplication();
    for (const char* table : {"ERROR", "E_MSGS", "LOG_DIAG"}) Create(table);
    settings::Settings& globals = settings::Current();
    globals.XEMAILSEND = 1;
    globals.XEMAILHOST = "127.0.0.1";
    // The sender and recipient carry blanks; the MAIL FROM and RCPT TO checks show the blanks are
    // dropped.
    globals.XEMAILADDR = "hotel@example.com   ";
    globals.XEMAILNAME = "Hotel Uno";
    globals.XEMAILDEST = "  it@example.com  ";
    globals.XEMAIL_ID = "HTL01";
    dynlib::SetModuleDirectory(ZV_SEE32MT_DIR);
    // ziruvuz.ini is read from the program directory set here.
    progdir::SetProgramDirectory(dir_.path().string());  // ziruvuz.ini
    frame::SetMailTimeouts(300, 300);
    win::SetLogSink([this](std::string_view line) { log_.emplace_back(line); });
    frame::ScriptErrorWindow([this](frame::ERROR_SPEC&) {
      ++windows_;
      return frame::kIgnoreButton;
    });
  }
  void TearDown() override {
    frame::ScriptErrorWindow({});
    frame::SetMailTimeouts(10000, 10000);
    dynlib::SetModuleDirectory("");
    progdir::SetProgramDirectory("");
    win::SetLogSink({});
    DataFixture::TearDown();
  }
  uint32_t Records(const std::string& table) {
    xbase::Cursor cursor(TablePath(table));
    return cursor.RecCount();
  }
  void UseLogin(const std::string& user, const std::string& password) {
    settings::Current().XEMAILAUTH = 1;
    settings::Current().XEMAIL_AU = user;
    settings::Current().XEMAIL_AP = password;
  }
  static void WriteIni(const std::string& text) {
    // Truncates the file and writes it in binary mode, so CR LF stays exactly as given.
    std::ofstream(win::ProfilePath(), std::ios::binary | std::ios::trunc) << text;
  }
  bool Logged(const std::string& text) {
    for (const std::string& line : log_) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  zvclock::FakeClock clock_;
  std::vector<std::string> log_;
  int windows_ = 0;
};

TEST_F(ErrorMailTest, MailsTheErrorInsteadOfQueueingIt) {
  SmtpSink sink(SmtpSink::Login::kAccepted);
  settings::Current().XEMAIL_SMTP_PORT = sink.port();
  UseLogin("mailer ", " s3cret");
  WriteIni("[Mail]\r\nAllowPlainLogin=1\r\n");  // the sink is an internal relay without TLS
  frame::HandleError(WriteError(), {});

  EXPECT_EQ(windows_, 1);
  EXPECT_EQ(Records("ERROR"), 1u);
  // Nothing goes into E_MSGS: a mailed error is not also queued.
  EXPECT_EQ(Records("E_MSGS"), 0u);
  // Waits for two sessions from the sink; the mail itself is in the second.
  std::vector<SmtpSink::Session> sessions = sink.Sessions(2);
  ASSERT_EQ(sessions.size(), 2u);
  const SmtpSink::Session& mail = sessions[1];
  auto said = [&](const std::string& line) {
    return std::find(mail.commands.begin(), mail.commands.end(), line) != mail.commands.end();
  };
  EXPECT_TRUE(said("MAIL FROM:<hotel@example.com>"));
  EXPECT_TRUE(said("RCPT TO:<it@example.com>"));
  // Either form of AUTH PLAIN is accepted, with or without the credentials on the same line.
  EXPECT_TRUE(said("AUTH PLAIN") || said("AUTH PLAIN AG1haWxlcgBzM2NyZXQ="));
  for (const char* text :
       {"From: Hotel Uno <hotel@example.com>\r\n", "To: <it@example.com>\r\n",
        "Subject: Error: HTL01\r\n", "X-Priority: Normal\r\n",
        "X-Sender: TARVISEN Hotel Software\r\n",
        "Error DBFCDX/1024  Write error: BASES/DET_FOL.DBF\r\n\r\nFile: BASES/DET_FOL.DBF "
        "GenCode: 24 OsCode: 0\r\n"}) {
    EXPECT_NE(mail.data.find(text), std::string::npos) << text << " in\n" << mail.data;
  }
}

// A notice of the program's state (its tables unreachable) is mailed like an error, and only
// when errors are mailed directly: queued, it would wait in the very tables that fail.
TEST_F(ErrorMailTest, ANoticeGoesOnlyWhenErrorsAreMailedDirectly) {
  SmtpSink sink(SmtpSink::Login::kAccepted);
  settings::Current().XEMAIL_SMTP_PORT = sink.port();
  UseLogin("mailer", "s3cret");
  WriteIni("[Mail]\r\nAllowPlainLogin=1\r\n");
  const std::string notice =
      "The tables in C:\\HOTEL\\BASES cannot be reached since 10:30:15: gone";
  // With XEMAILSEND 0 the first notice sends nothing; only the second call makes the mail, so two
  // sessions as for an error.
  settings::Current().XEMAILSEND = 0;
  frame::MailNotice(notice);
  settings::Current().XEMAILSEND = 1;
  frame::MailNotice(notice);
  const std::vector<SmtpSink::Session> sessions = sink.Sessions(2);
  ASSERT_EQ(sessions.size(), 2u);  // one mail, as for an error
  EXPECT_NE(sessions[1].data.find("Subject: Error: HTL01\r\n"), std::string::npos);
  EXPECT_NE(sessions[1].data.find(notice), std::string::npos) << sessions[1].data;
  // A notice opens no window and queues nothing.
  EXPECT_EQ(windows_, 0);
  EXPECT_EQ(Records("E_MSGS"), 0u);
}

TEST_F(ErrorMailTest, FailuresAreShownAndTheWindowStillOpens) {
  // SilentListener takes connections but never answers; TempDir `empty` is a module directory
  // without the component.
  SilentListener silent;
  testing_support::TempDir empty;
  struct Case {
    const char* name;
    std::string module_dir;
    int port;
    std::vector<std::string> messages;
  } cases[] = {
      {"server never answers",
       ZV_SEE32MT_DIR,
       silent.port(),
       {"Error SMTP Connect, maybe bad authentication:       -128"}},
      {"component missing", empty.path().string(), silent.port(), {"Error loading SEE"}},
      {"component cannot attach",
       ZV_BROKEN_SEE32MT_DIR,
       silent.port(),
       {"seeAttach failed.;Error : stand-in failure (-4)", "Error loading SEE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    dynlib::SetModuleDirectory(c.module_dir);
    settings::Current().XEMAIL_SMTP_PORT = c.port;
    const int windows = windows_;
    const uint32_t errors = Records("ERROR");
    frame::HandleError(WriteError(), {});
    // In every failing case the window still opens once and the error is still recorded, while
    // E_MSGS stays empty.
    EXPECT_EQ(windows_, windows + 1);
    EXPECT_EQ(Records("ERROR"), errors + 1);
    EXPECT_EQ(Records("E_MSGS"), 0u);
    for (const std::string& message : c.messages) EXPECT_TRUE(Logged(message)) << message;
  }
}

// The sink offers no TLS: the password reaches it only when ziruvuz.ini allows plain login.
TEST_F(ErrorMailTest, ThePasswordGoesInClearOnlyWhenTheSiteAllowsIt) {
  const std::string refused =
      "Error SMTP Connect: the SMTP server offers no TLS; the password is not sent in clear (set "
      "[Mail] AllowPlainLogin=1 in ziruvuz.ini for an internal relay)";
  struct Case {
    const char* ini;
    bool sent;
  } cases[] = {
      {"", false},
      {"[Mail]\r\nAllowPlainLogin=0\r\n", false},
      {"[Exchange]\r\nAllowPlainLogin=1\r\n", false},
      {"[mail]\r\nallowplainlogin=1\r\n", true},
  };
  UseLogin("mailer", "s3cret");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    log_.clear();
    WriteIni(c.ini);
    SmtpSink sink(SmtpSink::Login::kAccepted);
    settings::Current().XEMAIL_SMTP_PORT = sink.port();
    const int windows = windows_;
    frame::HandleError(WriteError(), {});
    EXPECT_EQ(windows_, windows + 1);
    EXPECT_EQ(Logged(refused), !c.sent);
    // A refused login leaves one session; an allowed one gives two, and every session then carries
    // an AUTH command.
    std::vector<SmtpSink::Session> sessions = sink.Sessions(c.sent ? 2 : 1);
    ASSERT_EQ(sessions.size(), c.sent ? 2u : 1u);
    for (const SmtpSink::Session& session : sessions) {
      const bool auth =
          std::any_of(session.commands.begin(), session.commands.end(),
                      [](const std::string& line) { return line.rfind("AUTH", 0) == 0; });
      EXPECT_EQ(auth, c.sent);
    }
    // When refused, the last session carries no message data.
    EXPECT_EQ(sessions.back().data.empty(), !c.sent);
  }
}

}  // namespace
