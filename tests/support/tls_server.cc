/*
 * Runs the server side of TLS sessions for tests with mbed TLS over a loopback connection. A
 * Transport hands the library its bytes through SendAll and ReceiveSome, ServerSession owns every
 * library context and loads the certificate and key in Prepare, and Handshake drives the handshake
 * to its end. TlsHandshakeCompletes stops after the handshake. TlsOneConnectionServer's thread
 * also accepts one client, reads until the envelope's closing tag, writes the reply and sends
 * close_notify, recording the outcome in served_, which Finish returns after joining the thread.
 */
#include "tests/support/tls_server.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/error.h>
#include <mbedtls/pk.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;
// One bound for both the wait for a client and the handshake reads; Accept gets it as 10000 ms.
constexpr auto kLimit = std::chrono::seconds(10);

// The connection as mbed TLS reads and writes it; reading gives up at the deadline.
struct Transport {
  LoopbackConnection& connection;
  Clock::time_point deadline;
  // Bytes received but not yet handed to the library: Receive appends here, ReceiveSome takes from
  // the front.
  std::string pending;
};

int SendAll(void* context, const unsigned char* bytes, size_t size) {
  static_cast<Transport*>(context)->connection.Send(
      std::string_view(reinterpret_cast<const char*>(bytes), size));
  // Reports every byte as written, so the library never retries a partial send.
  return static_cast<int>(size);
}

int ReceiveSome(void* context, unsigned char* buffer, size_t size) {
  auto* transport = static_cast<Transport*>(context);
  if (transport->pending.empty()) {
    // The connection is asked only when nothing is buffered. An empty wait before the deadline
    // becomes WANT_READ, which the callers retry; after it, TIMEOUT ends them. A closed connection
    // returns 0.
    switch (transport->connection.Receive(&transport->pending, 50)) {
      case LoopbackConnection::Received::kClosed:
        return 0;
      case LoopbackConnection::Received::kNothing:
        return Clock::now() > transport->deadline ? MBEDTLS_ERR_SSL_TIMEOUT
                                                  : MBEDTLS_ERR_SSL_WANT_READ;
      case LoopbackConnection::Received::kData:
        break;
    }
  }
  // At most `size` bytes go out and the rest waits for the next call: 300 buffered with size 100
  // returns 100 and leaves 200.
  const size_t n = std::min(size, transport->pending.size());
  std::memcpy(buffer, transport->pending.data(), n);
  transport->pending.erase(0, n);
  return static_cast<int>(n);
}

std::string Text(int code) {
  char text[200];
  mbedtls_strerror(code, text, sizeof text);
  return text;
}

// Everything mbed TLS needs for one server session.
struct ServerSession {
  ServerSession() {
    mbedtls_entropy_init(&entropy);
    mbedtls_ctr_drbg_init(&random);
    mbedtls_x509_crt_init(&certificate);
    mbedtls_pk_init(&key);
    mbedtls_ssl_config_init(&config);
    mbedtls_ssl_init(&ssl);
  }
  ~ServerSession() {
    // Frees in the reverse order of setup, since ssl refers to config, which refers to the
    // certificate, key and random generator.
    mbedtls_ssl_free(&ssl);
    mbedtls_ssl_config_free(&config);
    mbedtls_pk_free(&key);
    mbedtls_x509_crt_free(&certificate);
    mbedtls_ctr_drbg_free(&random);
    mbedtls_entropy_free(&entropy);
  }
  // 0, or the library's code of the first failure.
  int Prepare(const std::string& certificate_file, const std::string& key_file) {
    int code = mbedtls_ctr_drbg_seed(&random, mbedtls_entropy_func, &entropy, nullptr, 0);
    if (code == 0) code = mbedtls_x509_crt_parse_file(&certificate, certificate_file.c_str());
    if (code == 0) code = mbedtls_pk_parse_keyfile(&key, key_file.c_str(), nullptr);
    if (code == 0) {
      code = mbedtls_ssl_config_defaults(&config, MBEDTLS_SSL_IS_SERVER,
                                         MBEDTLS_SSL_TRANSPORT_STREAM, MBEDTLS_SSL_PRESET_DEFAULT);
    }
    if (code != 0) return code;
    // The generator and the certificate must be set on config before mbedtls_ssl_setup binds ssl
    // to it.
    mbedtls_ssl_conf_rng(&config, mbedtls_ctr_drbg_random, &random);
    code = mbedtls_ssl_conf_own_cert(&config, &certificate, &key);
    return code != 0 ? code : mbedtls_ssl_setup(&ssl, &config);
  }

  mbedtls_entropy_context entropy;
  mbedtls_ctr_drbg_context random;
  mbedtls_x509_crt certificate;
  mbedtls_pk_context key;
  mbedtls_ssl_config config;
  mbedtls_ssl_context ssl;
};

// The handshake over `transport`: 0, or the library's code of its failure.
int Handshake(ServerSession& session, Transport& transport) {
  // No timed receive callback is given, so the deadline is enforced only inside ReceiveSome.
  mbedtls_ssl_set_bio(&session.ssl, &transport, SendAll, ReceiveSome, nullptr);
  int code;
  // Only WANT_READ is retried. The loop ends because ReceiveSome turns waiting into TIMEOUT once
  // the deadline passes.
  while ((code = mbedtls_ssl_handshake(&session.ssl)) == MBEDTLS_ERR_SSL_WANT_READ) {
  }
  return code;
}

}  // namespace

bool TlsHandshakeCompletes(LoopbackConnection& connection, const std::string& certificate_file,
                           const std::string& key_file) {
  ServerSession session;
  Transport transport{connection, Clock::now() + kLimit, {}};
  // The handshake runs only when Prepare returned 0.
  return session.Prepare(certificate_file, key_file) == 0 && Handshake(session, transport) == 0;
}

TlsOneConnectionServer::TlsOneConnectionServer(std::string certificate_file, std::string key_file,
                                               std::string reply)
    : listener_(true), thread_([this, certificate_file, key_file, reply] {
        Serve(certificate_file, key_file, reply);
      }) {}

TlsOneConnectionServer::~TlsOneConnectionServer() { Finish(); }

TlsOneConnectionServer::Served TlsOneConnectionServer::Finish() {
  // The joinable check lets the destructor call this again after a test has already called it. The
  // join makes served_ safe to read.
  if (thread_.joinable()) thread_.join();
  return served_;
}

void TlsOneConnectionServer::Serve(const std::string& certificate_file, const std::string& key_file,
                                   const std::string& reply) {
  ServerSession session;
  if (const int code = session.Prepare(certificate_file, key_file); code != 0) {
    served_.error = "setup: " + Text(code);
    return;
  }
  const std::unique_ptr<LoopbackConnection> connection =
      listener_.Accept(static_cast<int>(std::chrono::milliseconds(kLimit).count()));
  if (!connection) {
    served_.error = "no client came";
    return;
  }
  // The handshake gets its own 10 s, counted from the accept.
  Transport transport{*connection, Clock::now() + kLimit, {}};
  int code = Handshake(session, transport);
  if (code != 0) {
    served_.error = "handshake: " + Text(code);
    return;
  }
  served_.handshake_done = true;
  unsigned char buffer[4096];
  // A request without the closing tag ends only through a read failure or the transport's timeout.
  while (served_.received.find("</soap:Envelope>") == std::string::npos) {
    code = mbedtls_ssl_read(&session.ssl, buffer, sizeof buffer);
    if (code == MBEDTLS_ERR_SSL_WANT_READ) continue;
    if (code <= 0) {
      served_.error = "read: " + Text(code);
      return;
    }
    served_.received.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(code));
  }
  // mbedtls_ssl_write may take only part of the reply, so each pass resumes at `sent`.
  for (size_t sent = 0; sent < reply.size();) {
    code =
        mbedtls_ssl_write(&session.ssl, reinterpret_cast<const unsigned char*>(reply.data()) + sent,
                          reply.size() - sent);
    if (code <= 0) {
      served_.error = "write: " + Text(code);
      return;
    }
    sent += static_cast<size_t>(code);
  }
  mbedtls_ssl_close_notify(&session.ssl);
}

}  // namespace testing_support
