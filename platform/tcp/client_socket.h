#pragma once
// One outgoing TCP connection over IPv4 whose every call returns at once or by a deadline, for
// a client that must never hang. Errors come back as the system's text for them (the same
// English texts on every platform for the usual network errors).

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tcp/byte_stream.h"

namespace tcp {

struct Ipv4Endpoint {
  uint32_t address = 0;  // host byte order
  uint16_t port = 0;
};

// The IPv4 addresses of `host` (a name or a dotted address) with `port`, in the resolver's
// order; empty with `*error` set when the look-up fails.
std::vector<Ipv4Endpoint> Resolve(const std::string& host, uint16_t port, std::string* error);

class ClientSocket : public ByteStream {
 public:
  ClientSocket() = default;
  ~ClientSocket() override;  // closes
  ClientSocket(const ClientSocket&) = delete;
  ClientSocket& operator=(const ClientSocket&) = delete;

  // Connects (closing an earlier connection first) unless `deadline` passes.
  Outcome Connect(const Ipv4Endpoint& endpoint, Clock::time_point deadline);

  Outcome Wait(bool want_write, Clock::time_point deadline, Readiness* ready) override;
  // A peer that has stopped reading counts as having taken everything (what it said may still
  // wait to be received).
  Outcome Send(std::string_view bytes, size_t* sent) override;
  Outcome Receive(char* buffer, size_t size, size_t* got, bool* closed) override;

 private:
  void Close();

  intptr_t socket_ = -1;
};

}  // namespace tcp
