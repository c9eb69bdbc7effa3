#pragma once
// A connected byte stream whose every call returns at once or by a deadline: a plain TCP
// connection or TLS over one. The client's exchange drives either through this.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace tcp {

using Clock = std::chrono::steady_clock;

enum class Status { kOk, kTimedOut, kFailed };

struct Outcome {
  Status status = Status::kOk;
  std::string error;  // for kFailed: what went wrong
};

class ByteStream {
 public:
  virtual ~ByteStream() = default;

  struct Readiness {
    bool readable = false;  // bytes, the peer's close or an error wait to be received
    bool writable = false;  // more bytes can be sent (or sending will report an error)
  };
  // Waits until the stream is readable, or writable when `want_write`, or the deadline.
  virtual Outcome Wait(bool want_write, Clock::time_point deadline, Readiness* ready) = 0;
  // Sends what the stream takes now; `*sent` tells how much.
  virtual Outcome Send(std::string_view bytes, size_t* sent) = 0;
  // Receives what has arrived, up to `size` bytes: `*got` > 0, or `*closed` when the peer closed
  // the stream, or neither when nothing is there yet.
  virtual Outcome Receive(char* buffer, size_t size, size_t* got, bool* closed) = 0;
};

}  // namespace tcp
