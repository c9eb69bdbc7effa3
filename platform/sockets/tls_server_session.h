#pragma once
// The server side of one TLS connection, without any socket: the component hands it the bytes
// that come from the peer and sends on the bytes it produces, so both systems share it.
// Ciphertext comes in from the raw stream (ReceiveCiphertext) and goes out to it
// (TakeCiphertext); plaintext goes to the owner (ReadPlaintext) and comes from it (Send).
// `credentials` stays alive as long as the session.

#include <mbedtls/ssl.h>

#include <cstddef>
#include <memory>
#include <string>

#include "platform/sockets/tls_credentials.h"

namespace sock {

class TlsServerSession {
 public:
  explicit TlsServerSession(std::shared_ptr<const TlsCredentials> credentials);
  ~TlsServerSession();
  TlsServerSession(const TlsServerSession&) = delete;
  TlsServerSession& operator=(const TlsServerSession&) = delete;

  // Takes what the peer sent, moves the handshake on and decrypts what it can.
  void ReceiveCiphertext(const char* data, size_t size);
  // Queues `size` bytes of the owner's for the peer (held until the handshake is done).
  void Send(const char* data, size_t size);
  // Ends the session for sending: queues the close notification when the session is up.
  void Close();

  // Moves up to `size` decrypted bytes into `buffer`; the number moved.
  size_t ReadPlaintext(char* buffer, size_t size);
  size_t PlaintextWaiting() const { return plaintext_in_.size(); }
  // The bytes to send to the peer, taken.
  std::string TakeCiphertext();

  // The handshake failed or the peer broke the protocol: nothing more comes from this peer.
  bool Failed() const { return failed_; }
  // The peer has sent its close notification: nothing more comes from it.
  bool PeerClosed() const { return peer_closed_; }

 private:
  static int PushCiphertext(void* session, const unsigned char* data, size_t size);
  static int PullCiphertext(void* session, unsigned char* buffer, size_t size);
  // Moves the handshake on, then decrypts what has come and encrypts what waits.
  void Progress();

  std::shared_ptr<const TlsCredentials> credentials_;
  mbedtls_ssl_context ssl_;
  std::string ciphertext_in_;
  std::string ciphertext_out_;
  std::string plaintext_in_;
  std::string plaintext_out_;  // the owner's bytes while the handshake runs
  bool established_ = false;
  bool failed_ = false;
  bool peer_closed_ = false;
  bool closed_ = false;
};

}  // namespace sock
