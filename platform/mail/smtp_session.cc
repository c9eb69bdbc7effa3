/*
 * Checks an SMTP server once, then sends each mail on a fresh libcurl handle built from the
 * settings that check stored. Connect chooses the TLS use, runs a connect-only transfer bounded by
 * the connect timeout and, on success, keeps the server and TLS use; SendHtml relies on that
 * stored state, composes the message and uploads it through a read callback. Every libcurl result
 * is mapped to the component's negative codes, which DescribeResult turns back into text.
 */
#include "platform/mail/smtp_session.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "platform/mail/see32mt.h"

namespace mail {
namespace {

// The deleters let unique_ptr free the handle and the recipient list on every return path.
struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using List = std::unique_ptr<curl_slist, ListDeleter>;

// The component's code for how a transfer ended. A login kept back for want of TLS gets its own
// code: the library stops before AUTH when STARTTLS is required but not offered or refused.
int32_t ResultCode(CURLcode code, TlsUse tls) {
  if (code == CURLE_OK) return 0;
  // Only under kRequired does this code mean a withheld login; under kFromStart the same libcurl
  // code is reported as a transport failure.
  if (code == CURLE_USE_SSL_FAILED && tls == TlsUse::kRequired) return SEE_PLAIN_LOGIN_REFUSED;
  // CURLE_COULDNT_CONNECT (7), for example, becomes -107; DescribeResult reverses the subtraction.
  return SEE_TRANSPORT_BASE - static_cast<int32_t>(code);
}

// Every line break as CR LF, as SMTP requires.
std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A lone CR and a CR LF pair each become a single CR LF: "a\rb" gives "a\r\nb", and "a\r\nb"
    // stays as it is instead of doubling.
    if (c == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

// RFC 5322's date: English names and a numeric zone whatever the locale, which strftime's %a, %b
// and %z do not promise (on Windows %z is the zone's name).
std::string DateHeader() {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t now = std::time(nullptr);
  // mktime reads the UTC fields as local time; at UTC+2 with 10:00 UTC now, "10:00 local" is 08:00
  // UTC, so difftime gives 7200 s, 120 minutes, "+0200".
  std::tm local{}, utc_read_as_local{};
  localtime_r(&now, &local);
  gmtime_r(&now, &utc_read_as_local);
  // Copying the DST flag keeps mktime from shifting the UTC fields by an hour in summer.
  utc_read_as_local.tm_isdst = local.tm_isdst;
  const long offset_minutes =
      std::lround(std::difftime(now, std::mktime(&utc_read_as_local)) / 60);
  // The magnitude is printed as hours and minutes with the sign set apart, so -330 prints as
  // "-0530".
  const long zone = std::labs(offset_minutes);
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                kDays[local.tm_wday], local.tm_mday, kMonths[local.tm_mon], local.tm_year + 1900,
                local.tm_hour, local.tm_min, local.tm_sec, offset_minutes < 0 ? '-' : '+',
                zone / 60, zone % 60);
  return text;
}

// A header text with bytes outside ASCII goes as an encoded word.
std::string HeaderText(const std::string& text) {
  // Only printable ASCII passes unchanged; a tab, a control byte or any byte of 128 and above
  // (negative as char) sends the text into Q encoding.
  if (std::all_of(text.begin(), text.end(), [](char c) { return c >= 32 && c < 127; })) {
    return text;
  }
  static const char kHex[] = "0123456789ABCDEF";
  std::string encoded = "=?windows-1252?Q?";
  for (unsigned char c : text) {
    // Letters and digits pass, space becomes '_', and everything else is hex-escaped, so a '?' or
    // '_' in the text becomes "=3F" or "=5F" and cannot end the word early.
    if (std::isalnum(c)) {
      encoded += static_cast<char>(c);
    } else if (c == ' ') {
      encoded += '_';
    } else {
      encoded += {'=', kHex[c >> 4], kHex[c & 15]};
    }
  }
  return encoded + "?=";
}

// "Name <address>" with the name encoded when it needs to be.
std::string FromText(const std::string& text) {
  // The last " <" splits the name from the address: only the name part may be encoded, the "
  // <address>" part is kept as written, and text without " <" is treated as a name.
  const size_t address = text.rfind(" <");
  if (address == std::string::npos) return HeaderText(text);
  return HeaderText(text.substr(0, address)) + text.substr(address);
}

// Feeds the message to the upload.
struct Upload {
  // A reference: the message must outlive the transfer, as it does in SendHtml, where both live
  // until curl_easy_perform returns.
  const std::string& text;
  size_t sent = 0;
};

size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
  auto* upload = static_cast<Upload*>(user);
  // size * count is the room libcurl offers; once everything is sent this returns 0, which ends
  // the upload.
  size_t n = std::min(size * count, upload->text.size() - upload->sent);
  std::copy_n(upload->text.data() + upload->sent, n, buffer);
  upload->sent += n;
  return n;
}

constexpr int kSmtpsPort = 465;

// A handle with the server, login, TLS use and timeouts of the session. Certificate checks
// stay at the library's default: on, against the system's trusted authorities.
Easy ServerHandle(const SmtpServer& server, TlsUse tls, int32_t connect_ms, int32_t transfer_ms) {
  // A null handle is returned as it is; callers answer SEE_INIT_FAILED for it.
  Easy easy(curl_easy_init());
  if (!easy) return easy;
  CURL* e = easy.get();
  const std::string scheme = tls == TlsUse::kFromStart ? "smtps://" : "smtp://";
  const std::string url = scheme + server.host + ":" + std::to_string(server.port);
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  // Keeps libcurl from using signals for its timeouts.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(
      e, CURLOPT_USE_SSL,
      static_cast<long>(tls == TlsUse::kWhenOffered ? CURLUSESSL_TRY : CURLUSESSL_ALL));
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect_ms));
  // The total limit is the two timeouts added, 10000 + 10000 = 20000 ms by default.
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(connect_ms) + transfer_ms);
  curl_easy_setopt(e, CURLOPT_MAIL_FROM, server.from.c_str());
  // Without a user no credentials are set, so libcurl does no AUTH.
  if (!server.user.empty()) {
    curl_easy_setopt(e, CURLOPT_USERNAME, server.user.c_str());
    curl_easy_setopt(e, CURLOPT_PASSWORD, server.password.c_str());
  }
  return easy;
}

void AddRecipients(List& list, const std::string& addresses) {
  size_t start = 0;
  // The <= takes the piece after the last comma too; an empty list gives one empty piece, skipped,
  // then start becomes 1 and the loop ends.
  while (start <= addresses.size()) {
    size_t end = std::min(addresses.find(',', start), addresses.size());
    std::string address = addresses.substr(start, end - start);
    address.erase(0, address.find_first_not_of(' '));
    // An all-space piece is already cleared by the first erase; then find_last_not_of gives npos,
    // and npos + 1 wraps to 0, so this erase does nothing.
    address.erase(address.find_last_not_of(' ') + 1);
    // curl_slist_append takes the old list and returns the head, so ownership is released first
    // and taken back from the result.
    if (!address.empty()) list.reset(curl_slist_append(list.release(), address.c_str()));
    start = end + 1;
  }
}

}  // namespace

TlsUse ChooseTlsUse(const SmtpServer& server, bool allow_plain_login) {
  // The port decides first, so 465 means TLS from the start even when plain login is allowed.
  if (server.port == kSmtpsPort) return TlsUse::kFromStart;
  if (!server.user.empty() && !allow_plain_login) return TlsUse::kRequired;
  return TlsUse::kWhenOffered;
}

void SmtpSession::SetTimeouts(int32_t connect_ms, int32_t transfer_ms) {
  connect_ms_ = connect_ms;
  transfer_ms_ = transfer_ms;
}

int32_t SmtpSession::Connect(const SmtpServer& server) {
  // Cleared first, so any failure leaves the session unconnected, even one that was connected
  // before.
  connected_ = false;
  if (server.host.empty() || server.from.empty() || server.port < 1 || server.port > 65535) {
    return SEE_BAD_ARGUMENT;
  }
  const TlsUse tls = ChooseTlsUse(server, allow_plain_login_);
  Easy easy = ServerHandle(server, tls, connect_ms_, transfer_ms_);
  if (!easy) return SEE_INIT_FAILED;
  // Stops once the greeting, STARTTLS and the login are done, all within the connect
  // timeout; the cleanup says QUIT.
  curl_easy_setopt(easy.get(), CURLOPT_CONNECT_ONLY, 1L);
  // Replaces the total limit set by ServerHandle, so the check is bounded by the connect timeout
  // alone.
  curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(connect_ms_));
  const int32_t result = ResultCode(curl_easy_perform(easy.get()), tls);
  if (result < 0) return result;
  // Stored only on success; each SendHtml builds its handle from these.
  server_ = server;
  tls_ = tls;
  connected_ = true;
  return 0;
}

int32_t SmtpSession::SendHtml(const HtmlMail& mail) {
  if (!connected_) return SEE_NOT_CONNECTED;
  if (mail.to.empty()) return SEE_BAD_ARGUMENT;
  // Each mail opens its own connection, repeating greeting, TLS and login.
  Easy easy = ServerHandle(server_, tls_, connect_ms_, transfer_ms_);
  if (!easy) return SEE_INIT_FAILED;
  // The `to` text is one recipient, taken whole; only `cc` is split at commas.
  List recipients(curl_slist_append(nullptr, mail.to.c_str()));
  AddRecipients(recipients, mail.cc);
  const std::string message = ComposeMessage(server_, mail);
  Upload upload{message};
  CURL* e = easy.get();
  curl_easy_setopt(e, CURLOPT_MAIL_RCPT, recipients.get());
  curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(e, CURLOPT_READFUNCTION, &ReadUpload);
  curl_easy_setopt(e, CURLOPT_READDATA, &upload);
  curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
  return ResultCode(curl_easy_perform(e), tls_);
}

std::string ComposeMessage(const SmtpServer& server, const HtmlMail& mail) {
  std::string message = "Date: " + DateHeader() + "\r\n";
  message += "From: " + FromText(mail.from_text) + "\r\n";
  message += "To: " + mail.to + "\r\n";
  if (!mail.cc.empty()) message += "Cc: " + mail.cc + "\r\n";
  message += "Subject: " + HeaderText(mail.subject) + "\r\n";
  message += WithCrLf(server.headers);
  message += "MIME-Version: 1.0\r\n";
  message += "Content-Type: text/html; charset=windows-1252\r\n";
  message += "Content-Transfer-Encoding: 8bit\r\n";
  message += "\r\n";
  message += WithCrLf(mail.body);
  // The message always ends in CR LF, even when the body is empty or has no final line break.
  if (message.size() < 2 || message.compare(message.size() - 2, 2, "\r\n") != 0) message += "\r\n";
  return message;
}

std::string DescribeResult(int32_t code) {
  switch (code) {
    case SEE_NOT_ATTACHED:
      return "the mail component is not attached";
    case SEE_BAD_ARGUMENT:
      return "a host, address, port or timeout is missing or out of range";
    case SEE_NOT_CONNECTED:
      return "no SMTP connection";
    case SEE_INIT_FAILED:
      return "the transport library could not be initialised";
    case SEE_PLAIN_LOGIN_REFUSED:
      return "the SMTP server offers no TLS; the password is not sent in clear";
    default:
      break;
  }
  // -107, for example, gives code 7 and libcurl's text for it.
  if (code <= SEE_TRANSPORT_BASE) {
    return curl_easy_strerror(static_cast<CURLcode>(SEE_TRANSPORT_BASE - code));
  }
  // 0 and above read as success; negatives from -99 to -6 match no code.
  return code >= 0 ? "no error" : "unknown error";
}

}  // namespace mail
