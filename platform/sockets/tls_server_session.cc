#include "platform/sockets/tls_server_session.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

namespace sock {

// The library's state and the ciphertext both threads pass through it. `ssl` is the worker's
// while `stepping`, and the owner's thread's once the owner has collected the finished handshake.
struct TlsServerSession::Shared {
  explicit Shared(std::shared_ptr<const TlsCredentials> tls) : credentials(std::move(tls)) {
    mbedtls_ssl_init(&ssl);
    failed = mbedtls_ssl_setup(&ssl, credentials->config()) != 0;
    mbedtls_ssl_set_bio(&ssl, this, &PushCiphertext, &PullCiphertext, nullptr);
  }
  ~Shared() { mbedtls_ssl_free(&ssl); }
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;

  static int PushCiphertext(void* shared, const unsigned char* data, size_t size);
  static int PullCiphertext(void* shared, unsigned char* buffer, size_t size);
  // On the worker: moves the handshake on with what has come, until it waits for the peer, is
  // done, or fails.
  void Handshake();

  const std::shared_ptr<const TlsCredentials> credentials;
  mbedtls_ssl_context ssl;
  std::mutex guard;  // the fields below
  std::string ciphertext_in;
  std::string ciphertext_out;
  bool stepping = false;  // a handshake task is queued or running
  bool established = false;
  bool failed = false;
  bool news = false;       // the worker has done something the owner has not collected
  bool abandoned = false;  // the session is gone: a queued step is not worth its work
};

int TlsServerSession::Shared::PushCiphertext(void* shared, const unsigned char* data, size_t size) {
  auto& self = *static_cast<Shared*>(shared);
  std::lock_guard<std::mutex> lock(self.guard);
  self.ciphertext_out.append(reinterpret_cast<const char*>(data), size);
  return static_cast<int>(size);
}

int TlsServerSession::Shared::PullCiphertext(void* shared, unsigned char* buffer, size_t size) {
  auto& self = *static_cast<Shared*>(shared);
  std::lock_guard<std::mutex> lock(self.guard);
  if (self.ciphertext_in.empty()) return MBEDTLS_ERR_SSL_WANT_READ;
  const size_t count = std::min(size, self.ciphertext_in.size());
  std::memcpy(buffer, self.ciphertext_in.data(), count);
  self.ciphertext_in.erase(0, count);
  return static_cast<int>(count);
}

void TlsServerSession::Shared::Handshake() {
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(guard);
      if (abandoned) {
        stepping = false;
        return;
      }
    }
    const int result = mbedtls_ssl_handshake(&ssl);
    std::lock_guard<std::mutex> lock(guard);
    news = true;
    if (result == MBEDTLS_ERR_SSL_WANT_READ || result == MBEDTLS_ERR_SSL_WANT_WRITE) {
      // Bytes that came during the step would start no task of their own.
      if (!ciphertext_in.empty()) continue;
    } else {
      established = result == 0;
      failed = result != 0;  // the alert the library queued, if any, still goes out
    }
    stepping = false;
    return;
  }
}

TlsServerSession::TlsServerSession(std::shared_ptr<const TlsCredentials> credentials,
                                   HandshakeWorker& worker, std::string peer)
    : shared_(std::make_shared<Shared>(std::move(credentials))),
      worker_(worker),
      peer_(std::move(peer)) {
  failed_ = shared_->failed;
}

TlsServerSession::~TlsServerSession() {
  std::lock_guard<std::mutex> lock(shared_->guard);
  shared_->abandoned = true;
}

void TlsServerSession::ReceiveCiphertext(const char* data, size_t size) {
  if (failed_ || peer_closed_) return;  // what comes after the end is dropped
  bool start_step = false;
  {
    std::lock_guard<std::mutex> lock(shared_->guard);
    shared_->ciphertext_in.append(data, size);
    start_step = !shared_->established && !shared_->failed && !shared_->stepping;
    shared_->stepping = shared_->stepping || start_step;
  }
  if (start_step) worker_.Run(peer_, [shared = shared_] { shared->Handshake(); });
  if (established_) Progress();
}

void TlsServerSession::Send(const char* data, size_t size) {
  if (closed_ || failed_) return;
  plaintext_out_.append(data, size);
  if (established_) Progress();
}

void TlsServerSession::Close() {
  if (closed_) return;
  closed_ = true;
  if (established_ && !failed_) mbedtls_ssl_close_notify(&shared_->ssl);
}

bool TlsServerSession::Collect() {
  bool established = false;
  {
    std::lock_guard<std::mutex> lock(shared_->guard);
    if (!shared_->news) return false;
    shared_->news = false;
    established = shared_->established;
    failed_ = failed_ || shared_->failed;
  }
  if (established && !established_) {
    established_ = true;
    Progress();  // records that came with the end of the handshake, and the owner's queue
  }
  return true;
}

bool TlsServerSession::Working() const {
  std::lock_guard<std::mutex> lock(shared_->guard);
  return shared_->stepping || shared_->news;
}

size_t TlsServerSession::ReadPlaintext(char* buffer, size_t size) {
  const size_t count = std::min(size, plaintext_in_.size());
  std::memcpy(buffer, plaintext_in_.data(), count);
  plaintext_in_.erase(0, count);
  return count;
}

std::string TlsServerSession::TakeCiphertext() {
  std::lock_guard<std::mutex> lock(shared_->guard);
  return std::exchange(shared_->ciphertext_out, {});
}

void TlsServerSession::Progress() {
  if (failed_) return;
  mbedtls_ssl_context& ssl = shared_->ssl;
  unsigned char piece[4096];
  while (!peer_closed_) {
    const int result = mbedtls_ssl_read(&ssl, piece, sizeof piece);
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
    const int result = mbedtls_ssl_write(
        &ssl, reinterpret_cast<const unsigned char*>(plaintext_out_.data()), plaintext_out_.size());
    if (result <= 0) {
      failed_ = result != MBEDTLS_ERR_SSL_WANT_WRITE && result != MBEDTLS_ERR_SSL_WANT_READ;
      return;
    }
    plaintext_out_.erase(0, static_cast<size_t>(result));
  }
}

}  // namespace sock
