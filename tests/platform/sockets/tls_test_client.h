#pragma once
// A TLS client for the tests, over mbed TLS and a TestClient's connection: it can be limited to
// old protocol versions or to chosen cipher suites, to check what the server refuses. It trusts
// the test certificate (tests/fixtures/tls/server.pem) and checks no host name.

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/net_sockets.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>

#include <string>
#include <vector>

#include "tests/platform/sockets/socket_test_support.h"

namespace sock_test {

// A session kept from a connection, to offer the server on another one.
struct TlsSavedSession {
  TlsSavedSession() { mbedtls_ssl_session_init(&session); }
  ~TlsSavedSession() { mbedtls_ssl_session_free(&session); }
  TlsSavedSession(const TlsSavedSession&) = delete;
  TlsSavedSession& operator=(const TlsSavedSession&) = delete;

  mbedtls_ssl_session session;
};

struct TlsClientOffer {
  int min_minor_version = MBEDTLS_SSL_MINOR_VERSION_3;  // 1: TLS 1.0, 2: TLS 1.1, 3: TLS 1.2
  int max_minor_version = MBEDTLS_SSL_MINOR_VERSION_3;
  std::vector<int> cipher_suites;  // empty: the library's defaults
  bool session_tickets = true;     // false: asks for none, so the server caches the session
  const TlsSavedSession* session = nullptr;  // offered for resumption
};

// The test certificate's file.
std::string TestCertificatePath();

class TlsTestClient {
 public:
  // `raw` must be connected and outlive the client.
  TlsTestClient(TestClient& raw, const TlsClientOffer& offer = {});
  ~TlsTestClient();
  TlsTestClient(const TlsTestClient&) = delete;
  TlsTestClient& operator=(const TlsTestClient&) = delete;

  // 0 when the handshake succeeds, else mbed TLS's error code.
  int Handshake();
  bool Send(const std::string& plaintext);
  // Reads plaintext until the server's close notification or the end of the connection; what
  // came, and how the connection ended (orderly: a close notification, then the stream's end).
  Received ReadToEnd();

  // After the handshake: the session, for a later connection.
  bool SaveSession(TlsSavedSession& saved) const {
    return mbedtls_ssl_get_session(&ssl_, &saved.session) == 0;
  }
  // After the handshake: whether it resumed `offered` (a full handshake makes a new secret).
  bool Resumed(const TlsSavedSession& offered) const;

  std::string Version() const { return mbedtls_ssl_get_version(&ssl_); }
  std::string CipherSuite() const { return mbedtls_ssl_get_ciphersuite(&ssl_); }

 private:
  static int SendRaw(void* client, const unsigned char* data, size_t size);
  static int ReceiveRaw(void* client, unsigned char* buffer, size_t size);

  TestClient& raw_;
  std::string received_;  // raw bytes read but not yet taken by mbed TLS
  bool raw_ended_ = false;
  std::vector<int> cipher_suites_;  // zero-terminated, as the configuration keeps a pointer
  mbedtls_entropy_context entropy_;
  mbedtls_ctr_drbg_context random_;
  mbedtls_x509_crt trusted_;
  mbedtls_ssl_config config_;
  mbedtls_ssl_context ssl_;
};

}  // namespace sock_test
