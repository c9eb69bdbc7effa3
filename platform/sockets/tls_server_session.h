#pragma once
// The server side of one TLS connection, without any socket: the component hands it the bytes
// that come from the peer and sends on the bytes it produces, so both systems share it.
// Ciphertext comes in from the raw stream (ReceiveCiphertext) and goes out to it
// (TakeCiphertext); plaintext goes to the owner (ReadPlaintext) and comes from it (Send).
// The handshake runs on the handshake worker: what it makes waits until the owner's thread
// collects it (Collect, after the worker's wake-up); from then on records are encrypted and
// decrypted on the owner's thread. Every call but the worker's own comes from the owner's thread.

#include <mbedtls/ssl.h>

#include <cstddef>
#include <memory>
#include <string>

#include "platform/sockets/handshake_worker.h"
#include "platform/sockets/tls_credentials.h"

namespace sock {

class TlsServerSession {
 public:
  // `worker` outlives the session; `peer` is the peer's address, whose turn the worker's tasks
  // for this session take.
  TlsServerSession(std::shared_ptr<const TlsCredentials> credentials, HandshakeWorker& worker,
                   std::string peer);
  ~TlsServerSession();  // a handshake step under way ends on the worker, unseen
  TlsServerSession(const TlsServerSession&) = delete;
  TlsServerSession& operator=(const TlsServerSession&) = delete;

  // Takes what the peer sent: hands it to the handshake, or decrypts what it can.
  void ReceiveCiphertext(const char* data, size_t size);
  // Queues `size` bytes of the owner's for the peer (held until the handshake is done).
  void Send(const char* data, size_t size);
  // Ends the session for sending: queues the close notification when the session is up.
  void Close();
  // Takes in what the worker has done since the last call; whether it did anything (there may
  // be bytes to send, the session may be up, or have failed).
  bool Collect();

  // Moves up to `size` decrypted bytes into `buffer`; the number moved.
  size_t ReadPlaintext(char* buffer, size_t size);
  size_t PlaintextWaiting() const { return plaintext_in_.size(); }
  // The bytes to send to the peer, taken.
  std::string TakeCiphertext();

  // Whether bytes handed in may still come out as plaintext or as the handshake's end: a
  // handshake step is queued or running on the worker, or its outcome waits to be collected.
  bool Working() const;
  // The handshake failed or the peer broke the protocol: nothing more comes from this peer.
  bool Failed() const { return failed_; }
  // The peer has sent its close notification: nothing more comes from it.
  bool PeerClosed() const { return peer_closed_; }

  struct Shared;  // what the worker works on, kept out of this header

 private:
  // Decrypts what has come and encrypts what waits, once the session is up.
  void Progress();

  std::shared_ptr<Shared> shared_;
  HandshakeWorker& worker_;
  const std::string peer_;
  std::string plaintext_in_;
  std::string plaintext_out_;  // the owner's bytes while the handshake runs
  bool established_ = false;   // the handshake is done and collected: records are this thread's
  bool failed_ = false;
  bool peer_closed_ = false;
  bool closed_ = false;
};

}  // namespace sock
