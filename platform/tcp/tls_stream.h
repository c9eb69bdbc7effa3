#pragma once
// TLS (1.2 at least) over a connected ClientSocket, written once for every system: mbed TLS
// reads and writes through the socket's own Send and Receive. Every call returns at once or by
// a deadline, as the socket's do.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/tcp/byte_stream.h"
#include "platform/tcp/client_socket.h"

namespace tcp {

struct TlsSettings {
  // PEM file of the authorities the server's certificate must chain to.
  std::string ca_file;
  // False: any certificate for any name is taken (the caller warns about it).
  bool verify = true;
};

// A session kept from one connection to offer the server on the next: a server that still
// holds it resumes it, a short handshake without public-key work. Empty until a handshake is kept.
class TlsKeptSession {
 public:
  TlsKeptSession();
  ~TlsKeptSession();
  TlsKeptSession(const TlsKeptSession&) = delete;
  TlsKeptSession& operator=(const TlsKeptSession&) = delete;

  struct State;  // mbed TLS's session, kept out of this header

 private:
  friend class TlsStream;
  std::unique_ptr<State> state_;
};

class TlsStream : public ByteStream {
 public:
  // `*socket` must be connected and remain live while the stream is in use.
  explicit TlsStream(ClientSocket* socket);
  ~TlsStream() override;
  TlsStream(const TlsStream&) = delete;
  TlsStream& operator=(const TlsStream&) = delete;

  // Loads the authorities and prepares a session for `host` as the user gave it: a dotted IPv4
  // address must be among the certificate's IP addresses, a name among its DNS names.
  Outcome Configure(const TlsSettings& settings, const std::string& host);
  // After Configure: offers `kept`'s session (when it holds one) for the handshake to resume.
  void Offer(const TlsKeptSession& kept);
  // Runs the handshake, the certificate check included, unless `deadline` passes first.
  Outcome Handshake(Clock::time_point deadline);
  // After the handshake: whether the server resumed the session offered.
  bool Resumed() const { return resumed_; }
  // After the handshake: puts this connection's session in `kept`, replacing what it held.
  void Keep(TlsKeptSession& kept) const;

  Outcome Wait(bool want_write, Clock::time_point deadline, Readiness* ready) override;
  Outcome Send(std::string_view bytes, size_t* sent) override;
  Outcome Receive(char* buffer, size_t size, size_t* got, bool* closed) override;

  struct Session;  // mbed TLS's state, kept out of this header

 private:
  ClientSocket* socket_;
  std::unique_ptr<Session> session_;
  bool resumed_ = false;
};

}  // namespace tcp
