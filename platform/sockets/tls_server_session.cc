#include "platform/sockets/tls_server_session.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace sock {

TlsServerSession::TlsServerSession(std::shared_ptr<const TlsCredentials> credentials)
    : credentials_(std::move(credentials)) {
  mbedtls_ssl_init(&ssl_);
  failed_ = mbedtls_ssl_setup(&ssl_, credentials_->config()) != 0;
  mbedtls_ssl_set_bio(&ssl_, this, &PushCiphertext, &PullCiphertext, nullptr);
}

TlsServerSession::~TlsServerSession() { mbedtls_ssl_free(&ssl_); }

int TlsServerSession::PushCiphertext(void* session, const unsigned char* data, size_t size) {
  auto& self = *static_cast<TlsServerSession*>(session);
  self.ciphertext_out_.append(reinterpret_cast<const char*>(data), size);
  return static_cast<int>(size);
}

int TlsServerSession::PullCiphertext(void* session, unsigned char* buffer, size_t size) {
  auto& self = *static_cast<TlsServerSession*>(session);
  if (self.ciphertext_in_.empty()) return MBEDTLS_ERR_SSL_WANT_READ;
  const size_t count = std::min(size, self.ciphertext_in_.size());
  std::memcpy(buffer, self.ciphertext_in_.data(), count);
  self.ciphertext_in_.erase(0, count);
  return static_cast<int>(count);
}

void TlsServerSession::ReceiveCiphertext(const char* data, size_t size) {
  if (failed_ || peer_closed_) return;  // what comes after the end is dropped
  ciphertext_in_.append(data, size);
  Progress();
}

void TlsServerSession::Send(const char* data, size_t size) {
  if (closed_ || failed_) return;
  plaintext_out_.append(data, size);
  Progress();
}

void TlsServerSession::Close() {
  if (closed_) return;
  closed_ = true;
  if (established_ && !failed_) mbedtls_ssl_close_notify(&ssl_);
}

size_t TlsServerSession::ReadPlaintext(char* buffer, size_t size) {
  const size_t count = std::min(size, plaintext_in_.size());
  std::memcpy(buffer, plaintext_in_.data(), count);
  plaintext_in_.erase(0, count);
  return count;
}

std::string TlsServerSession::TakeCiphertext() { return std::exchange(ciphertext_out_, {}); }

void TlsServerSession::Progress() {
  if (failed_) return;
  if (!established_) {
    const int result = mbedtls_ssl_handshake(&ssl_);
    if (result == MBEDTLS_ERR_SSL_WANT_READ || result == MBEDTLS_ERR_SSL_WANT_WRITE) return;
    if (result != 0) {
      failed_ = true;  // the alert mbed TLS queued, if any, still goes out
      return;
    }
    established_ = true;
  }
  unsigned char piece[4096];
  while (!peer_closed_) {
    const int result = mbedtls_ssl_read(&ssl_, piece, sizeof piece);
    if (result > 0) {
      plaintext_in_.append(reinterpret_cast<const char*>(piece), static_cast<size_t>(result));
      continue;
    }
    if (result == MBEDTLS_ERR_SSL_WANT_READ || result == MBEDTLS_ERR_SSL_WANT_WRITE) break;
    if (result == MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY || result == 0) {
      peer_closed_ = true;
    } else {
      failed_ = true;
      return;
    }
  }
  while (!plaintext_out_.empty() && !closed_) {
    const int result =
        mbedtls_ssl_write(&ssl_, reinterpret_cast<const unsigned char*>(plaintext_out_.data()),
                          plaintext_out_.size());
    if (result <= 0) {
      failed_ = result != MBEDTLS_ERR_SSL_WANT_WRITE && result != MBEDTLS_ERR_SSL_WANT_READ;
      return;
    }
    plaintext_out_.erase(0, static_cast<size_t>(result));
  }
}

}  // namespace sock
