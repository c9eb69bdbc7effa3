/*
 * Runs a TLS client over a connected ClientSocket with mbed TLS. Configure seeds the random
 * generator, builds the client configuration and routes the library's reads and writes through
 * SendThroughSocket and ReceiveThroughSocket, which call the socket's own Send and Receive.
 * Handshake then drives the library until it finishes, waiting on the socket by the deadline
 * whenever the library asks to read or write. Send, Receive and Wait go through the same session
 * afterwards. A TlsKeptSession carries the library's session to the next connection, and a
 * resumption is recognised by comparing master secrets, so the calls go Configure, optionally
 * Offer, Handshake, then Keep or the data calls.
 */
#include "platform/tcp/tls_stream.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/error.h>
#include <mbedtls/net_sockets.h>
#include <mbedtls/ssl.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/tcp/certificate_address.h"

namespace tcp {

// Owns the mbed TLS objects of one connection. Its address is the context every library callback
// receives, so it lives behind session_'s unique_ptr and keeps that address while the stream
// exists.
struct TlsStream::Session {
  // Every context is initialised up front, so the destructor can free all of them even when
  // Configure stopped partway.
  Session() {
    mbedtls_entropy_init(&entropy);
    mbedtls_ctr_drbg_init(&random);
    mbedtls_x509_crt_init(&authorities);
    mbedtls_ssl_config_init(&config);
    mbedtls_ssl_init(&ssl);
  }
  // Frees in the reverse order of initialisation: the ssl context refers to the config, and the
  // config to the authorities and the random generator, which draws on the entropy.
  ~Session() {
    mbedtls_ssl_free(&ssl);
    mbedtls_ssl_config_free(&config);
    mbedtls_x509_crt_free(&authorities);
    mbedtls_ctr_drbg_free(&random);
    mbedtls_entropy_free(&entropy);
  }

  mbedtls_entropy_context entropy;
  mbedtls_ctr_drbg_context random;
  mbedtls_x509_crt authorities;
  mbedtls_ssl_config config;
  mbedtls_ssl_context ssl;
  // The master secret of the session offered: a resumed handshake keeps it, a full one makes a
  // new one.
  std::optional<std::array<unsigned char, 48>> offered_secret;
  // Set by the TlsStream constructor; the send and receive callbacks call through it.
  ClientSocket* socket = nullptr;
  // Kept for VerificationText, which names it when the certificate does not match.
  std::string host;
  std::optional<uint32_t> address;  // the host, when it is a dotted IPv4 address
  // Written by the callbacks on a socket failure and never cleared, so it always holds the most
  // recent socket error.
  std::string socket_error;         // what the socket said when it last failed
};

// A copy of a finished connection's session. held says whether the copy is filled; an initialised
// but empty session is never offered.
struct TlsKeptSession::State {
  State() { mbedtls_ssl_session_init(&session); }
  ~State() { mbedtls_ssl_session_free(&session); }

  mbedtls_ssl_session session;
  bool held = false;
};

TlsKeptSession::TlsKeptSession() : state_(new State) {}
TlsKeptSession::~TlsKeptSession() = default;

namespace {

using Session = TlsStream::Session;

using MasterSecret = std::array<unsigned char, 48>;
// SecretOf copies exactly the library's master field, so the build stops if that field is not 48
// bytes.
static_assert(sizeof(mbedtls_ssl_session::master) == sizeof(MasterSecret));

MasterSecret SecretOf(const mbedtls_ssl_session& session) {
  MasterSecret secret;
  std::memcpy(secret.data(), session.master, secret.size());
  return secret;
}

// The master secret of the connection's session, once its handshake is done.
std::optional<MasterSecret> CurrentSecret(const mbedtls_ssl_context& ssl) {
  // A temporary State, so the session copy is freed when this function returns.
  TlsKeptSession::State now;
  // mbedtls_ssl_get_session fails while the handshake is unfinished, which gives nullopt.
  if (mbedtls_ssl_get_session(&ssl, &now.session) != 0) return std::nullopt;
  return SecretOf(now.session);
}

Outcome Failed(std::string text) { return {Status::kFailed, std::move(text)}; }

// "a.b.c.d" with four numbers from 0 to 255, in host byte order.
std::optional<uint32_t> DottedAddress(const std::string& host) {
  uint32_t address = 0;
  size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0 && (at >= host.size() || host[at++] != '.')) return std::nullopt;
    const size_t start = at;
    unsigned value = 0;
    // The three-digit cap keeps value below 1000, so it cannot overflow before the range check.
    while (at < host.size() && at - start < 3 && host[at] >= '0' && host[at] <= '9') {
      value = value * 10 + (host[at++] - '0');
    }
    if (at == start || value > 255) return std::nullopt;
    // Each part becomes the next 8 bits, so the first part ends in the top byte.
    address = address << 8 | value;
  }
  if (at != host.size()) return std::nullopt;
  return address;
}

// mbedtls_strerror writes a NUL-terminated text into the buffer, cut short if it is longer.
std::string LibraryText(int code) {
  char text[200];
  mbedtls_strerror(code, text, sizeof text);
  return text;
}

// What a failed TLS call means, in the words of the socket below when it was the one failing.
std::string ErrorText(const Session& session, int code) {
  // The library reports every socket failure with the same generic code; the socket's own saved
  // words say more, when there are any.
  if ((code == MBEDTLS_ERR_NET_SEND_FAILED || code == MBEDTLS_ERR_NET_RECV_FAILED) &&
      !session.socket_error.empty()) {
    return session.socket_error;
  }
  return LibraryText(code);
}

// The reasons of a failed certificate check, one after the other.
std::string VerificationText(const Session& session) {
  // mbedtls_x509_crt_verify_info writes one newline-ended line per flag set (empty prefix). The
  // loop joins them with "; ", so "a\nb\n" becomes "a; b". A negative length skips the loop and
  // yields "verification failed".
  const uint32_t flags = mbedtls_ssl_get_verify_result(&session.ssl);
  char info[512];
  const int length = mbedtls_x509_crt_verify_info(info, sizeof info, "", flags);
  std::string text;
  for (size_t start = 0; length > 0 && start < static_cast<size_t>(length);) {
    size_t end = std::string_view(info).find('\n', start);
    // A last line with no newline ends at the written length.
    if (end == std::string_view::npos) end = length;
    if (!text.empty()) text += "; ";
    text.append(info + start, end - start);
    start = end + 1;
  }
  // This flag also comes from CheckAddress when the host is an address, so the host is named in
  // both cases.
  if (flags & MBEDTLS_X509_BADCERT_CN_MISMATCH) {
    text += " (the certificate is not for " + session.host + ")";
  }
  return text.empty() ? "verification failed" : text;
}

// Adds a hint about the server's kind to the failures that a non-TLS peer typically causes; socket
// failures keep the socket's text.
std::string HandshakeErrorText(const Session& session, int code) {
  if (code == MBEDTLS_ERR_X509_CERT_VERIFY_FAILED) {
    return "the server's certificate is not trusted: " + VerificationText(session);
  }
  if (code == MBEDTLS_ERR_SSL_CONN_EOF) {
    return "the server closed the connection during the handshake (is it a TLS server?)";
  }
  if (code == MBEDTLS_ERR_NET_SEND_FAILED || code == MBEDTLS_ERR_NET_RECV_FAILED) {
    return ErrorText(session, code);
  }
  return LibraryText(code) + " (is it a TLS server?)";
}

// mbed TLS send callback. It returns the bytes the socket took, WANT_WRITE when it took none so
// the library retries after a wait, or SEND_FAILED once the socket's error is saved. The size is
// capped at INT_MAX so the count fits the int result.
int SendThroughSocket(void* context, const unsigned char* bytes, size_t size) {
  auto* session = static_cast<Session*>(context);
  size_t sent = 0;
  const Outcome outcome = session->socket->Send(
      std::string_view(reinterpret_cast<const char*>(bytes), std::min<size_t>(size, INT_MAX)),
      &sent);
  if (outcome.status != Status::kOk) {
    session->socket_error = outcome.error;
    return MBEDTLS_ERR_NET_SEND_FAILED;
  }
  return sent == 0 ? MBEDTLS_ERR_SSL_WANT_WRITE : static_cast<int>(sent);
}

// mbed TLS receive callback. It returns 0 when the socket reports a close, which the library reads
// as the end of the connection, and WANT_READ when no bytes are there yet.
int ReceiveThroughSocket(void* context, unsigned char* buffer, size_t size) {
  auto* session = static_cast<Session*>(context);
  size_t got = 0;
  bool closed = false;
  const Outcome outcome = session->socket->Receive(reinterpret_cast<char*>(buffer),
                                                   std::min<size_t>(size, INT_MAX), &got, &closed);
  if (outcome.status != Status::kOk) {
    session->socket_error = outcome.error;
    return MBEDTLS_ERR_NET_RECV_FAILED;
  }
  if (closed) return 0;
  return got == 0 ? MBEDTLS_ERR_SSL_WANT_READ : static_cast<int>(got);
}

// Adds the name check for an address, which the library leaves out: the server's own
// certificate must list it among its IP addresses.
int CheckAddress(void* context, mbedtls_x509_crt* certificate, int depth, uint32_t* flags) {
  // The library calls this for each certificate of the chain, depth 0 being the server's own. It
  // adds the flag only when the host is a dotted address. Under VERIFY_REQUIRED any flag fails the
  // handshake with CERT_VERIFY_FAILED, and returning 0 leaves the library's own checks to decide
  // the rest.
  const auto* session = static_cast<const Session*>(context);
  if (depth == 0 && session->address && !CertificateNamesAddress(*certificate, *session->address)) {
    *flags |= MBEDTLS_X509_BADCERT_CN_MISMATCH;
  }
  return 0;
}

bool WouldBlock(int code) {
  return code == MBEDTLS_ERR_SSL_WANT_READ || code == MBEDTLS_ERR_SSL_WANT_WRITE;
}

}  // namespace

// The Session is created here, so Configure must run before any other call uses it.
TlsStream::TlsStream(ClientSocket* socket) : socket_(socket), session_(new Session) {
  session_->socket = socket;
}

TlsStream::~TlsStream() = default;

// Each failing step returns at once with the library's text and leaves the remaining setup undone.
Outcome TlsStream::Configure(const TlsSettings& settings, const std::string& host) {
  Session& s = *session_;
  s.host = host;
  s.address = DottedAddress(host);
  static const char kPersonal[] = "ziruvuz-client";
  // The personalisation bytes are passed without their terminating NUL (sizeof - 1).
  int code = mbedtls_ctr_drbg_seed(&s.random, mbedtls_entropy_func, &s.entropy,
                                   reinterpret_cast<const unsigned char*>(kPersonal),
                                   sizeof kPersonal - 1);
  if (code != 0) return Failed("cannot seed the random generator: " + LibraryText(code));
  code = mbedtls_ssl_config_defaults(&s.config, MBEDTLS_SSL_IS_CLIENT, MBEDTLS_SSL_TRANSPORT_STREAM,
                                     MBEDTLS_SSL_PRESET_DEFAULT);
  if (code != 0) return Failed(LibraryText(code));
  mbedtls_ssl_conf_min_version(&s.config, MBEDTLS_SSL_MAJOR_VERSION_3,
                               MBEDTLS_SSL_MINOR_VERSION_3);  // TLS 1.2
  mbedtls_ssl_conf_rng(&s.config, mbedtls_ctr_drbg_random, &s.random);
  if (settings.verify) {
    // A positive result counts the certificates that failed to parse. That counts as a failure
    // here even when others parsed; for example, 2 gives "2 of its certificates cannot be read".
    code = mbedtls_x509_crt_parse_file(&s.authorities, settings.ca_file.c_str());
    if (code != 0) {
      return Failed("cannot use the CA file " + settings.ca_file + ": " +
                    (code > 0 ? std::to_string(code) + " of its certificates cannot be read"
                              : LibraryText(code)));
    }
    mbedtls_ssl_conf_authmode(&s.config, MBEDTLS_SSL_VERIFY_REQUIRED);
    mbedtls_ssl_conf_ca_chain(&s.config, &s.authorities, nullptr);
    // Receives &s, the same context the callbacks get, so CheckAddress can read the host's
    // address.
    mbedtls_ssl_conf_verify(&s.config, CheckAddress, &s);
  } else {
    // No chain or name check at all; CheckAddress is not installed either, so an address host goes
    // unchecked too.
    mbedtls_ssl_conf_authmode(&s.config, MBEDTLS_SSL_VERIFY_NONE);
  }
  code = mbedtls_ssl_setup(&s.ssl, &s.config);
  if (code != 0) return Failed(LibraryText(code));
  // A name goes out for the server to choose its certificate by and is checked against the
  // certificate's names; an address is checked by CheckAddress.
  if (!s.address) {
    // Sets both the name sent for the server to choose its certificate and the name the library
    // verifies against.
    code = mbedtls_ssl_set_hostname(&s.ssl, host.c_str());
    if (code != 0) return Failed(LibraryText(code));
  }
  // No blocking receive-with-timeout callback is given; the deadlines come from socket Wait calls
  // instead.
  mbedtls_ssl_set_bio(&s.ssl, &s, SendThroughSocket, ReceiveThroughSocket, nullptr);
  return {};
}

void TlsStream::Offer(const TlsKeptSession& kept) {
  // A session the library will not take only costs a full handshake.
  if (kept.state_->held && mbedtls_ssl_set_session(&session_->ssl, &kept.state_->session) == 0) {
    // Remembered so Handshake can tell a resumption, which keeps this secret, from a full
    // handshake.
    session_->offered_secret = SecretOf(kept.state_->session);
  }
}

// The old session is freed and re-initialised first so the new copy replaces it without leaking.
// If the handshake is not done, held becomes false and kept is left empty.
void TlsStream::Keep(TlsKeptSession& kept) const {
  TlsKeptSession::State& state = *kept.state_;
  mbedtls_ssl_session_free(&state.session);
  mbedtls_ssl_session_init(&state.session);
  state.held = mbedtls_ssl_get_session(&session_->ssl, &state.session) == 0;
}

// Each WANT_READ or WANT_WRITE waits on the socket and tries again. A passed deadline or a socket
// failure comes back from Wait as a non-ok outcome and ends the loop.
Outcome TlsStream::Handshake(Clock::time_point deadline) {
  for (;;) {
    const int code = mbedtls_ssl_handshake(&session_->ssl);
    if (code == 0) {
      // True only when a session was offered and the current secret equals it; an unreadable
      // current session gives false.
      resumed_ =
          session_->offered_secret && session_->offered_secret == CurrentSecret(session_->ssl);
      return {};
    }
    if (!WouldBlock(code)) return Failed(HandshakeErrorText(*session_, code));
    Readiness ready;
    // Waits for writability on WANT_WRITE, otherwise for readability.
    Outcome outcome = socket_->Wait(code == MBEDTLS_ERR_SSL_WANT_WRITE, deadline, &ready);
    if (outcome.status != Status::kOk) return outcome;
  }
}

// Decrypted bytes already buffered by the library are reported as ready at once, without waiting
// on the socket.
Outcome TlsStream::Wait(bool want_write, Clock::time_point deadline, Readiness* ready) {
  // Bytes the library has already taken from the socket would not wake the socket again.
  if (mbedtls_ssl_check_pending(&session_->ssl)) {
    *ready = {true, false};
    return {};
  }
  return socket_->Wait(want_write, deadline, ready);
}

// A partial write returns the count taken. A would-block returns success with *sent 0, and the
// caller waits and then offers the same bytes again, as mbed TLS expects.
Outcome TlsStream::Send(std::string_view bytes, size_t* sent) {
  *sent = 0;
  const int code = mbedtls_ssl_write(
      &session_->ssl, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  if (code >= 0) {
    *sent = static_cast<size_t>(code);
    return {};
  }
  return WouldBlock(code) ? Outcome{} : Failed(ErrorText(*session_, code));
}

// A would-block returns success with *got 0 and *closed false, which tells the caller to wait and
// read again.
Outcome TlsStream::Receive(char* buffer, size_t size, size_t* got, bool* closed) {
  *got = 0;
  *closed = false;
  const int code = mbedtls_ssl_read(&session_->ssl, reinterpret_cast<unsigned char*>(buffer), size);
  if (code > 0) {
    *got = static_cast<size_t>(code);
    return {};
  }
  // A server that closes without saying so in TLS has still closed.
  if (code == 0 || code == MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY || code == MBEDTLS_ERR_SSL_CONN_EOF) {
    *closed = true;
    return {};
  }
  return WouldBlock(code) ? Outcome{} : Failed(ErrorText(*session_, code));
}

}  // namespace tcp
