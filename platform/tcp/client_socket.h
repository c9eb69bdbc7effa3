#pragma once
// One outgoing TCP connection over IPv4 whose every call returns at once or by a deadline, for
// a client that must never hang. Errors come back as the system's text for them (the same
// English texts on every platform for the usual network errors).

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tcp {

using Clock = std::chrono::steady_clock;

struct Ipv4Endpoint {
  uint32_t address = 0;  // host byte order
  uint16_t port = 0;
};

enum class Status { kOk, kTimedOut, kFailed };

struct Outcome {
  Status status = Status::kOk;
  std::string error;  // for kFailed: what the system said
};

// The IPv4 addresses of `host` (a name or a dotted address) with `port`, in the resolver's
// order; empty with `*error` set when the look-up fails.
std::vector<Ipv4Endpoint> Resolve(const std::string& host, uint16_t port, std::string* error);

class ClientSocket {
 public:
  ClientSocket() = default;
  ~ClientSocket();  // closes
  ClientSocket(const ClientSocket&) = delete;
  ClientSocket& operator=(const ClientSocket&) = delete;

  // Connects (closing an earlier connection first) unless `deadline` passes.
  Outcome Connect(const Ipv4Endpoint& endpoint, Clock::time_point deadline);

  struct Readiness {
    bool readable = false;  // bytes, the peer's close or an error wait to be received
    bool writable = false;  // more bytes can be sent (or sending will report an error)
  };
  // Waits until the connection is readable, or writable when `want_write`, or the deadline.
  Outcome Wait(bool want_write, Clock::time_point deadline, Readiness* ready);

  // Sends what the connection takes now; `*sent` tells how much. A peer that has stopped reading
  // counts as having taken everything (what it said may still wait to be received).
  Outcome Send(std::string_view bytes, size_t* sent);
  // Receives what has arrived, up to `size` bytes: `*got` > 0, or `*closed` when the peer closed
  // the connection, or neither when nothing is there yet.
  Outcome Receive(char* buffer, size_t size, size_t* got, bool* closed);

 private:
  void Close();

  intptr_t socket_ = -1;
};

}  // namespace tcp
