// The mail component as the program uses it: loaded by name, one HTML mail through an SMTP
// server, with and without a login, and failures that come back as codes within the timeouts.
#include "platform/mail/see32mt.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "platform/dynlib/library.h"
#include "platform/mail/smtp_session.h"
#include "tests/support/environment.h"
#include "tests/support/smtp_sink.h"

namespace {

using testing_support::SilentListener;
using testing_support::SmtpSink;

// Extra header lines, each ended in CR LF, that Connect hands to seeSmtpConnect; the first test
// expects both lines in the sent mail.
const char kHeaders[] = "X-Priority: Normal\r\nX-Sender: TARVISEN Hotel Software\r\n";

// Each test loads the module afresh from ZV_SEE32MT_DIR and attaches to it; seeAttach must return
// 0 before any other entry is called, and TearDown releases only a module that actually loaded.
class See32mtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before Open so that the bare name "see32mt" is looked for in the build's module folder;
    // TearDown sets it back to "" so later tests search as usual.
    dynlib::SetModuleDirectory(ZV_SEE32MT_DIR);
    library_ = std::make_unique<dynlib::Library>(dynlib::Library::Open("see32mt"));
    ASSERT_TRUE(library_->loaded()) << library_->error();
    ASSERT_EQ(Entry<SeeAttachFn>("seeAttach")(), 0);
  }
  void TearDown() override {
    if (library_ && library_->loaded()) Entry<SeeReleaseFn>("seeRelease")();
    dynlib::SetModuleDirectory("");
  }

  // Looks the entry up by name on every call and casts it to the signature type Fn; a missing name
  // is recorded as a test failure.
  template <typename Fn>
  Fn* Entry(const char* name) {
    auto* entry = reinterpret_cast<Fn*>(library_->Symbol(name));
    EXPECT_NE(entry, nullptr) << name;
    return entry;
  }
  // An empty user and password, the defaults, mean no login; the second test passes a user to make
  // the component log in.
  int32_t Connect(int port, const char* user = "", const char* password = "") {
    return Entry<SeeSmtpConnectFn>("seeSmtpConnect")("127.0.0.1", port, "<hotel@example.com>", user,
                                                     password, kHeaders);
  }
  // The subject, the recipient and the From display text given here are what the first test looks
  // for in the mail's header lines.
  int32_t Send(const char* body) {
    return Entry<SeeSendHtmlFn>("seeSendHTML")("<it@example.com>", "", "Error: HTL01", body,
                                               "Hotel Uno <hotel@example.com>");
  }
  // The component writes the text for a code into the 200-byte buffer, given its size, and the
  // text is read back up to its terminating zero.
  std::string Describe(int32_t code) {
    char text[200];
    Entry<SeeErrorTextFn>("seeErrorText")(code, text, sizeof text);
    return text;
  }

  std::unique_ptr<dynlib::Library> library_;
};

// Matches whole recorded lines only, so a command must equal the expected text exactly.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(See32mtTest, SendsOneHtmlMailWithTheHeadersAndRecipient) {
  SmtpSink sink;
  ASSERT_EQ(Connect(sink.port()), 0);
  // A body line that starts with a dot must not end the message early.
  ASSERT_EQ(Send("Error DBFCDX/1021  open failed\r\n.hidden\nCalled from X(1)\r\n"), 0);
  EXPECT_EQ(Entry<SeeCloseFn>("seeClose")(), 0);

  // The sink records one session per connection; seeSmtpConnect's own check and the mail each open
  // one.
  std::vector<SmtpSink::Session> sessions = sink.Sessions(2);
  ASSERT_EQ(sessions.size(), 2u);  // the connection check, then the mail
  const SmtpSink::Session& mail = sessions[1];
  EXPECT_TRUE(Has(mail.commands, "MAIL FROM:<hotel@example.com>"));
  EXPECT_TRUE(Has(mail.commands, "RCPT TO:<it@example.com>"));
  // The last line shows the body after the header block: the lone LF ending ".hidden" became CR LF
  // and the leading dot was doubled.
  for (const char* line :
       {"From: Hotel Uno <hotel@example.com>\r\n", "To: <it@example.com>\r\n",
        "Subject: Error: HTL01\r\n", "X-Priority: Normal\r\n",
        "X-Sender: TARVISEN Hotel Software\r\n",
        "Content-Type: text/html; charset=windows-1252\r\n",
        "\r\nError DBFCDX/1021  open failed\r\n..hidden\r\nCalled from X(1)\r\n"}) {
    EXPECT_NE(mail.data.find(line), std::string::npos) << line << " in\n" << mail.data;
  }
  // The connection check closes without sending any mail, so only the second session carries DATA.
  EXPECT_FALSE(Has(sessions[0].commands, "DATA"));
}

// A password never reaches a server in clear unless the site allows plain login; the test
// certificate that the sink's STARTTLS offers is trusted by no system, so that handshake fails.
TEST_F(See32mtTest, APasswordGoesInClearOnlyWhenPlainLoginIsAllowed) {
  using StartTls = SmtpSink::StartTls;
  // A marker in the table, not one exact code: every transport failure is SEE_TRANSPORT_BASE or
  // lower.
  constexpr int32_t kTransportFailure = SEE_TRANSPORT_BASE;
  struct Case {
    const char* name;
    StartTls start_tls;
    const char* user;
    int32_t allow_plain_login;
    int32_t connected;  // what seeSmtpConnect returns; kTransportFailure: any transport failure
  } cases[] = {
      {"no STARTTLS, password", StartTls::kNotOffered, "mailer", 0, SEE_PLAIN_LOGIN_REFUSED},
      {"no STARTTLS, password, plain login allowed", StartTls::kNotOffered, "mailer", 1, 0},
      {"no STARTTLS, no password", StartTls::kNotOffered, "", 0, 0},
      {"STARTTLS refused, password", StartTls::kRefused, "mailer", 0, SEE_PLAIN_LOGIN_REFUSED},
      {"STARTTLS refused, password, plain login allowed", StartTls::kRefused, "mailer", 1, 0},
      {"STARTTLS refused, no password", StartTls::kRefused, "", 0, 0},
      {"untrusted certificate, password", StartTls::kUntrustedCertificate, "mailer", 0,
       kTransportFailure},
      {"untrusted certificate, password, plain login allowed", StartTls::kUntrustedCertificate,
       "mailer", 1, kTransportFailure},
      {"untrusted certificate, no password", StartTls::kUntrustedCertificate, "", 0,
       kTransportFailure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh sink for each case accepts any login and offers STARTTLS as the case says.
    SmtpSink sink(SmtpSink::Login::kAccepted, c.start_tls);
    // Set before Connect, since the component decides during the connection whether a password may
    // go in clear.
    ASSERT_EQ(Entry<SeeAllowPlainLoginFn>("seeAllowPlainLogin")(c.allow_plain_login), 0);
    // A password goes with a user only, so the cases without a user never log in at all.
    const int32_t connected = Connect(sink.port(), c.user, *c.user ? "s3cret" : "");
    if (c.connected == kTransportFailure) {
      EXPECT_LE(connected, SEE_TRANSPORT_BASE) << Describe(connected);
      // Under Wine the handshake completes and the sink then hangs up.
      if (!testing_support::RunsUnderWine()) {
        // A transport failure is SEE_TRANSPORT_BASE minus curl's error code; for example, a
        // refused certificate yields SEE_TRANSPORT_BASE - CURLE_PEER_FAILED_VERIFICATION.
        EXPECT_EQ(connected,
                  SEE_TRANSPORT_BASE - static_cast<int32_t>(CURLE_PEER_FAILED_VERIFICATION))
            << Describe(connected);
      }
    } else {
      EXPECT_EQ(connected, c.connected) << Describe(connected);
    }
    // Only a successful connection may send; otherwise seeSendHTML must report SEE_NOT_CONNECTED.
    const bool sent = c.connected == 0;
    EXPECT_EQ(Send("x"), sent ? 0 : SEE_NOT_CONNECTED);
    Entry<SeeCloseFn>("seeClose")();

    // A refused connection leaves only the check session; a successful one adds the mail session.
    std::vector<SmtpSink::Session> sessions = sink.Sessions(sent ? 2 : 1);
    ASSERT_EQ(sessions.size(), sent ? 2u : 1u);
    for (const SmtpSink::Session& session : sessions) {
      // AUTH PLAIN carries "\0mailer\0s3cret" in base 64.
      const bool logged_in = Has(session.commands, "AUTH PLAIN AG1haWxlcgBzM2NyZXQ=") ||
                             Has(session.commands, "AG1haWxlcgBzM2NyZXQ=");
      EXPECT_EQ(logged_in, *c.user && sent);
      const bool any_auth =
          std::any_of(session.commands.begin(), session.commands.end(),
                      [](const std::string& line) { return line.rfind("AUTH", 0) == 0; });
      // No AUTH command of any kind appears unless the expected login happened, so no other
      // mechanism sends the password.
      EXPECT_EQ(any_auth, logged_in);
      // The component asks for STARTTLS whenever the sink offers it, even when the sink then
      // refuses or presents the untrusted certificate.
      EXPECT_EQ(Has(session.commands, "STARTTLS"), c.start_tls != StartTls::kNotOffered);
      // The certificate check stays on (Wine's Schannel checks nothing).
      if (!testing_support::RunsUnderWine()) {
        EXPECT_FALSE(session.tls);
      }
    }
    if (sent) {
      EXPECT_TRUE(Has(sessions[1].commands, "DATA"));
    }
  }
  EXPECT_EQ(Describe(SEE_PLAIN_LOGIN_REFUSED),
            "the SMTP server offers no TLS; the password is not sent in clear");
}

// The port and the login decide the choice: port 465 starts TLS at once, with or without a user;
// port 587 with a user and no plain login requires TLS; the port 25 cases use TLS when it is
// offered.
TEST(SmtpTlsUseTest, TlsFromTheStartOn465AndRequiredForAPasswordUnlessPlainLoginIsAllowed) {
  struct Case {
    int port;
    const char* user;
    bool allow_plain_login;
    mail::TlsUse expected;
  } cases[] = {
      {465, "", false, mail::TlsUse::kFromStart},
      {465, "mailer", true, mail::TlsUse::kFromStart},
      {587, "mailer", false, mail::TlsUse::kRequired},
      {25, "mailer", true, mail::TlsUse::kWhenOffered},
      {25, "", false, mail::TlsUse::kWhenOffered},
  };
  for (const Case& c : cases) {
    // The last field carries extra header lines; here it stays empty because the choice does not
    // depend on it.
    mail::SmtpServer server{"h", c.port, "<a@b>", c.user, "pw", ""};
    EXPECT_EQ(mail::ChooseTlsUse(server, c.allow_plain_login), c.expected)
        << c.port << " " << c.user << " " << c.allow_plain_login;
  }
}

// Three dead ends: a listener that never greets, a port nobody listens on, and a sink that refuses
// the login.
TEST_F(See32mtTest, FailuresComeBackAsNegativeCodesWithTheirText) {
  SilentListener silent;  // takes the connection and never greets
  SilentListener closed;
  const int closed_port = closed.port();
  closed.Close();  // nothing listens there any more
  SmtpSink refusing(SmtpSink::Login::kRefused);
  // Short timeouts keep the silent listener from stalling the loop beyond the five-second bound
  // checked below.
  ASSERT_EQ(Entry<SeeSetTimeoutsFn>("seeSetTimeouts")(300, 300), 0);
  // Without this the login-refused case would stop at the plain-login rule and never reach the
  // sink's refusal.
  ASSERT_EQ(Entry<SeeAllowPlainLoginFn>("seeAllowPlainLogin")(1), 0);  // the sink has no TLS

  struct Case {
    const char* name;
    int port;
  } cases[] = {{"no greeting", silent.port()},
               {"connection refused", closed_port},
               {"login refused", refusing.port()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto start = std::chrono::steady_clock::now();
    int32_t result = Connect(c.port, "mailer", "wrong");
    // A deliberate real-time bound: the timeouts keep a dead server from holding the program.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // All three failures, the refused login among them, come back at or below SEE_TRANSPORT_BASE.
    EXPECT_LE(result, SEE_TRANSPORT_BASE);
    EXPECT_FALSE(Describe(result).empty());
    EXPECT_EQ(Send("x"), SEE_NOT_CONNECTED);
  }
  // Port 0 is refused before any connection is tried, as is a zero timeout below.
  EXPECT_EQ(Connect(0), SEE_BAD_ARGUMENT);
  EXPECT_EQ(Entry<SeeSetTimeoutsFn>("seeSetTimeouts")(0, 10), SEE_BAD_ARGUMENT);
}

TEST(SmtpMessageTest, EncodesHeaderTextsOutsideAsciiAndEndsLinesInCrLf) {
  mail::SmtpServer server{"h", 25, "<a@b>", "", "", "X-Priority: Normal\n"};
  // The literals are split after "\xF1" because a hex escape goes on through every following hex
  // digit, so "\xF1a" would be read as one escape; the byte 0xF1 stays alone and the "a" follows
  // it.
  std::string message = mail::ComposeMessage(server, {"<c@d>", "",
                                                      "Error: Hotel Monta\xF1"
                                                      "a",
                                                      "a\rb\nc",
                                                      "Monta\xF1"
                                                      "a <a@b>"});
  // A subject with a byte outside ASCII is sent as an encoded word: ':' becomes =3A, spaces become
  // '_', and 0xF1 is written =F1.
  EXPECT_NE(message.find("Subject: =?windows-1252?Q?Error=3A_Hotel_Monta=F1a?=\r\n"),
            std::string::npos);
  // Only the display name is encoded; the address in angle brackets stays as given.
  EXPECT_NE(message.find("From: =?windows-1252?Q?Monta=F1a?= <a@b>\r\n"), std::string::npos);
  EXPECT_NE(message.find("X-Priority: Normal\r\n"), std::string::npos);
  // The lone CR and the lone LF in the body each become CR LF, and a blank line separates the body
  // from the headers.
  EXPECT_NE(message.find("\r\n\r\na\r\nb\r\nc\r\n"), std::string::npos);
}

}  // namespace
