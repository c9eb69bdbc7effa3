#include "tests/platform/sockets/tls_test_client.h"

#include <algorithm>
#include <cstring>

namespace sock_test {

std::string TestCertificatePath() { return ZV_FIXTURES_DIR "/tls/server.pem"; }

TlsTestClient::TlsTestClient(TestClient& raw, const TlsClientOffer& offer) : raw_(raw) {
  mbedtls_entropy_init(&entropy_);
  mbedtls_ctr_drbg_init(&random_);
  mbedtls_x509_crt_init(&trusted_);
  mbedtls_ssl_config_init(&config_);
  mbedtls_ssl_init(&ssl_);
  mbedtls_ctr_drbg_seed(&random_, mbedtls_entropy_func, &entropy_, nullptr, 0);
  mbedtls_x509_crt_parse_file(&trusted_, TestCertificatePath().c_str());
  mbedtls_ssl_config_defaults(&config_, MBEDTLS_SSL_IS_CLIENT, MBEDTLS_SSL_TRANSPORT_STREAM,
                              MBEDTLS_SSL_PRESET_DEFAULT);
  mbedtls_ssl_conf_rng(&config_, mbedtls_ctr_drbg_random, &random_);
  mbedtls_ssl_conf_ca_chain(&config_, &trusted_, nullptr);
  mbedtls_ssl_conf_authmode(&config_, MBEDTLS_SSL_VERIFY_REQUIRED);
  mbedtls_ssl_conf_min_version(&config_, MBEDTLS_SSL_MAJOR_VERSION_3, offer.min_minor_version);
  mbedtls_ssl_conf_max_version(&config_, MBEDTLS_SSL_MAJOR_VERSION_3, offer.max_minor_version);
  if (!offer.cipher_suites.empty()) {
    cipher_suites_ = offer.cipher_suites;
    cipher_suites_.push_back(0);
    mbedtls_ssl_conf_ciphersuites(&config_, cipher_suites_.data());
  }
  mbedtls_ssl_conf_session_tickets(&config_, offer.session_tickets
                                                 ? MBEDTLS_SSL_SESSION_TICKETS_ENABLED
                                                 : MBEDTLS_SSL_SESSION_TICKETS_DISABLED);
  mbedtls_ssl_setup(&ssl_, &config_);
  if (offer.session) mbedtls_ssl_set_session(&ssl_, &offer.session->session);
  mbedtls_ssl_set_bio(&ssl_, this, &SendRaw, &ReceiveRaw, nullptr);
}

TlsTestClient::~TlsTestClient() {
  mbedtls_ssl_free(&ssl_);
  mbedtls_ssl_config_free(&config_);
  mbedtls_x509_crt_free(&trusted_);
  mbedtls_ctr_drbg_free(&random_);
  mbedtls_entropy_free(&entropy_);
}

int TlsTestClient::SendRaw(void* client, const unsigned char* data, size_t size) {
  auto& self = *static_cast<TlsTestClient*>(client);
  return self.raw_.Send(std::string(reinterpret_cast<const char*>(data), size))
             ? static_cast<int>(size)
             : MBEDTLS_ERR_NET_SEND_FAILED;
}

int TlsTestClient::ReceiveRaw(void* client, unsigned char* buffer, size_t size) {
  auto& self = *static_cast<TlsTestClient*>(client);
  if (self.received_.empty() && !self.raw_ended_) {
    self.received_ = self.raw_.ReadSome();
    self.raw_ended_ = self.received_.empty();
  }
  const size_t count = std::min(size, self.received_.size());
  std::memcpy(buffer, self.received_.data(), count);
  self.received_.erase(0, count);
  return static_cast<int>(count);  // 0: the connection has ended
}

bool TlsTestClient::Resumed(const TlsSavedSession& offered) const {
  TlsSavedSession now;
  return SaveSession(now) &&
         std::memcmp(now.session.master, offered.session.master, sizeof now.session.master) == 0;
}

int TlsTestClient::Handshake() {
  int result;
  while ((result = mbedtls_ssl_handshake(&ssl_)) == MBEDTLS_ERR_SSL_WANT_READ) {
  }
  return result;
}

bool TlsTestClient::Send(const std::string& plaintext) {
  size_t sent = 0;
  while (sent < plaintext.size()) {
    const int result =
        mbedtls_ssl_write(&ssl_, reinterpret_cast<const unsigned char*>(plaintext.data()) + sent,
                          plaintext.size() - sent);
    if (result <= 0) return false;
    sent += static_cast<size_t>(result);
  }
  return true;
}

Received TlsTestClient::ReadToEnd() {
  Received received{{}, Ending::kOtherError};
  unsigned char piece[16384];
  int result;
  while ((result = mbedtls_ssl_read(&ssl_, piece, sizeof piece)) > 0) {
    received.bytes.append(reinterpret_cast<const char*>(piece), static_cast<size_t>(result));
  }
  if (result == MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY) {
    // After the notification, the stream itself must end in order too.
    Received rest = raw_.ReadToEnd();
    received.ending = rest.bytes.empty() ? rest.ending : Ending::kOtherError;
  }
  return received;
}

}  // namespace sock_test
