#pragma once
// One entry of the server window's connection table: an accepted connection with the bytes it
// has brought so far and the times that decide when it is read, answered or closed.

#include <cstdint>
#include <optional>
#include <string>

namespace exchange {

struct Connection {
  // What the next read does with the connection's text.
  enum class State {
    kNewRequest = 0,  // the next read starts a fresh text
    kGathering = 1,   // the next read appends to the text
  };

  int32_t handle = 0;  // the socket component's handle
  std::string buffer;  // the bytes gathered so far
  State state = State::kNewRequest;
  uint32_t last_activity = 0;  // tick count of the last read or request handling
  uint32_t accepted = 0;       // tick count of the accept
  bool ended = false;          // the peer has ended its stream
  std::string address;         // the peer's address, as the socket component gives it
  // Serving during the pause: the tick at which the answered connection is closed; until then
  // it is neither read nor swept, so its handle stays its own; a peer's end closes it at once.
  std::optional<uint32_t> close_due;
  // Serving during the pause: the tick from which the complete request it holds is handled (a
  // recently refused address waits); until then it is neither read nor swept.
  std::optional<uint32_t> held_until;

  // Whether it waits for its close or for its held request, and so takes no bytes meanwhile.
  bool Awaiting() const { return close_due.has_value() || held_until.has_value(); }
};

}  // namespace exchange
