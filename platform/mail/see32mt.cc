// The exported entry points of the module: one process-wide session over the SMTP client.

#include "platform/mail/see32mt.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/mail/smtp_session.h"

// C linkage keeps each exported name as written, so a look-up by name finds it.
#define SEE_EXPORT extern "C" ZV_EXPORTED

namespace {

// 600000 ms is ten minutes, the upper bound for either timeout.
constexpr int32_t kMaxTimeoutMs = 600000;

// A function-local static, built on first use; an empty optional means "not attached", which every
// entry point except seeErrorText checks first.
std::optional<mail::SmtpSession>& Session() {
  static std::optional<mail::SmtpSession> session;
  return session;
}

// A null pointer becomes an empty text, so the session's own checks (empty host, sender or
// recipient) answer SEE_BAD_ARGUMENT for it.
std::string TextOf(const char* text) { return text ? text : ""; }

}  // namespace

SEE_EXPORT int32_t ZV_CALLCONV seeAttach(void) {
  // A second attach returns 0 without initialising libcurl again and keeps the session's timeouts
  // and login setting.
  if (Session()) return 0;
  // On failure the session stays empty, so every later call except seeErrorText answers
  // SEE_NOT_ATTACHED.
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return SEE_INIT_FAILED;
  Session().emplace();
  return 0;
}

SEE_EXPORT int32_t ZV_CALLCONV seeSetTimeouts(int32_t connect_ms, int32_t transfer_ms) {
  if (!Session()) return SEE_NOT_ATTACHED;
  if (connect_ms < 1 || transfer_ms < 1 || connect_ms > kMaxTimeoutMs ||
      transfer_ms > kMaxTimeoutMs) {
    return SEE_BAD_ARGUMENT;
  }
  Session()->SetTimeouts(connect_ms, transfer_ms);
  return 0;
}

SEE_EXPORT int32_t ZV_CALLCONV seeAllowPlainLogin(int32_t allowed) {
  if (!Session()) return SEE_NOT_ATTACHED;
  Session()->AllowPlainLogin(allowed != 0);
  return 0;
}

SEE_EXPORT int32_t ZV_CALLCONV seeSmtpConnect(const char* host, int32_t port, const char* from,
                                  const char* user, const char* password, const char* headers) {
  if (!Session()) return SEE_NOT_ATTACHED;
  // The port goes through as given; Connect checks its range.
  return Session()->Connect(
      {TextOf(host), port, TextOf(from), TextOf(user), TextOf(password), TextOf(headers)});
}

SEE_EXPORT int32_t ZV_CALLCONV seeSendHTML(const char* to, const char* cc, const char* subject,
                               const char* body, const char* from_text) {
  if (!Session()) return SEE_NOT_ATTACHED;
  return Session()->SendHtml(
      {TextOf(to), TextOf(cc), TextOf(subject), TextOf(body), TextOf(from_text)});
}

SEE_EXPORT int32_t ZV_CALLCONV seeClose(void) {
  if (!Session()) return SEE_NOT_ATTACHED;
  Session()->Close();
  return 0;
}

SEE_EXPORT int32_t ZV_CALLCONV seeRelease(void) {
  if (!Session()) return SEE_NOT_ATTACHED;
  // Destroying the session drops its timeouts and login setting, so the next seeAttach starts from
  // the defaults.
  Session().reset();
  curl_global_cleanup();
  return 0;
}

SEE_EXPORT int32_t ZV_CALLCONV seeErrorText(int32_t code, char* buffer, int32_t size) {
  if (!buffer || size <= 0) return SEE_BAD_ARGUMENT;
  const std::string text = mail::DescribeResult(code);
  // One byte is kept for the terminator: a 30-byte text into size 10 copies 9 bytes and returns 9,
  // and size 1 gives an empty string.
  const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int32_t>(n);
}
