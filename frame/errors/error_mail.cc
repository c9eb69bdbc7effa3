/*
 * Sends an error mail through the see32mt component, opened afresh for each mail. MailError opens
 * the library, checks that it attaches and that the six entry points it then calls are present,
 * sets the timeouts and the plain-login permission, connects with the site's settings and sends;
 * close and release run whenever a connect was attempted. Each failure becomes a message box
 * instead of a mail. MailNotice sends under the error header only when XEMAILSEND is 1, and
 * SetMailTimeouts changes the timeouts for later mails.
 */
#include "frame/errors/error_mail.h"

#include <cstdint>

#include "frame/errors/error_text.h"
#include "lib/data/text_fields.h"
#include "lib/settings/settings.h"
#include "lib/ui/run_loop.h"
#include "platform/dynlib/library.h"
#include "platform/mail/see32mt.h"
#include "platform/win/profile.h"
#include "platform/xbase/number_format.h"

namespace frame {
namespace {

constexpr int kDefaultSmtpPort = 25;
constexpr int kComponentTimeoutMs = 10000;

// Shared by every later MailError until SetMailTimeouts changes them.
int connect_timeout_ms = kComponentTimeoutMs;
int transfer_timeout_ms = kComponentTimeoutMs;

template <typename Fn>
Fn* EntryPoint(const dynlib::Library& library, const char* name) {
  // Callers treat a null result as a missing entry point.
  return reinterpret_cast<Fn*>(library.Symbol(name));
}

std::string ErrorText(const dynlib::Library& library, int32_t code) {
  auto* describe = EntryPoint<SeeErrorTextFn>(library, "seeErrorText");
  if (!describe) return "";
  // Zeroed so the text is empty if the component writes nothing; the buffer's size bounds what it
  // may write.
  char text[256] = {};
  describe(code, text, sizeof text);
  return text;
}

void Show(const std::string& text) { ui::MESSAGE_BOX(text); }

// [Mail] AllowPlainLogin=1 lets the login go without TLS, for a site's internal relay.
bool PlainLoginAllowed() { return win::GetProfileInt("Mail", "AllowPlainLogin", 0) == 1; }

// True when the component is ready; otherwise the failure has been shown.
bool Attach(const dynlib::Library& library) {
  auto* attach = EntryPoint<SeeAttachFn>(library, "seeAttach");
  if (!library.loaded() || !attach) {
    Show("Error loading SEE");
    return false;
  }
  // A negative result means the attach failed; zero or above counts as ready.
  const int32_t code = attach();
  if (code < 0) {
    Show("seeAttach failed.;Error : " + ErrorText(library, code) + " (" + std::to_string(code) +
         ")");
    Show("Error loading SEE");
    return false;
  }
  return true;
}

}  // namespace

void MailNotice(const std::string& notice) {
  const settings::Settings& globals = settings::Current();
  if (globals.XEMAILSEND == 1) MailError("Error: " + globals.XEMAIL_ID, ErrorHeader() + notice);
}

void SetMailTimeouts(int connect_ms, int transfer_ms) {
  connect_timeout_ms = connect_ms;
  transfer_timeout_ms = transfer_ms;
}

void MailError(const std::string& subject, const std::string& body) {
  const settings::Settings& globals = settings::Current();
  dynlib::Library library = dynlib::Library::Open("see32mt");
  if (!Attach(library)) return;
  auto* set_timeouts = EntryPoint<SeeSetTimeoutsFn>(library, "seeSetTimeouts");
  auto* allow_plain_login = EntryPoint<SeeAllowPlainLoginFn>(library, "seeAllowPlainLogin");
  auto* connect = EntryPoint<SeeSmtpConnectFn>(library, "seeSmtpConnect");
  auto* send = EntryPoint<SeeSendHtmlFn>(library, "seeSendHTML");
  auto* close = EntryPoint<SeeCloseFn>(library, "seeClose");
  auto* release = EntryPoint<SeeReleaseFn>(library, "seeRelease");
  // Returning here skips close and release, as no connection was attempted.
  if (!set_timeouts || !allow_plain_login || !connect || !send || !close || !release) {
    Show("Error loading SEE");
    return;
  }
  set_timeouts(connect_timeout_ms, transfer_timeout_ms);
  allow_plain_login(PlainLoginAllowed() ? 1 : 0);
  // An unset or 0 port falls back to 25: a port of 587 is used as is, while 0 gives 25.
  const int port =
      globals.XEMAIL_SMTP_PORT.value_or(0) != 0 ? *globals.XEMAIL_SMTP_PORT : kDefaultSmtpPort;
  const bool auth = globals.XEMAILAUTH == 1;
  // Site settings come from fixed-width fields: no blank belongs inside an address.
  const std::string address = data::TrimBlanks(globals.XEMAILADDR);
  // Without authentication the user and password go as empty strings; the trimmed temporaries live
  // until the call returns.
  const int32_t connected =
      connect(data::TrimBlanks(globals.XEMAILHOST).c_str(), port, ("<" + address + ">").c_str(),
              auth ? data::TrimBlanks(globals.XEMAIL_AU).c_str() : "",
              auth ? data::TrimBlanks(globals.XEMAIL_AP).c_str() : "",
              "X-Priority: Normal\r\nX-Sender: TARVISEN Hotel Software\r\n");
  // A refused plain login gets its own hint; any other negative result is shown as a number.
  if (connected == SEE_PLAIN_LOGIN_REFUSED) {
    Show("Error SMTP Connect: " + ErrorText(library, connected) +
         " (set [Mail] AllowPlainLogin=1 in ziruvuz.ini for an internal relay)");
  } else if (connected < 0) {
    Show("Error SMTP Connect, maybe bad authentication: " + xbase::FormatNumber(connected, 10, 0));
  } else {
    const std::string from_text = data::TrimBlanks(globals.XEMAILNAME) + " <" + address + ">";
    const int32_t sent = send(("<" + data::TrimBlanks(globals.XEMAILDEST) + ">").c_str(), "",
                              subject.c_str(), body.c_str(), from_text.c_str());
    if (sent < 0) {
      Show("Error SMTP Send: " + ErrorText(library, sent) + " (" + std::to_string(sent) + ")");
    }
  }
  // Reached after both a failed and a successful connect, so the component is released either way.
  close();
  release();
}

}  // namespace frame
