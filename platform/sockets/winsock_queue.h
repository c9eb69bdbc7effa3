#pragma once
// A Winsock TCP connection with the bytes queued for it that the system has not taken yet, and
// the few socket calls the transport makes on it. Windows only.

#include <winsock2.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace sock {

// The number of received bytes waiting unread.
int64_t UnreadBytes(SOCKET socket);

// Whether `socket` becomes readable (a listener: a connection waits) or writable within
// `timeout`.
bool Ready(SOCKET socket, bool write, std::chrono::milliseconds timeout);

// Reads and drops what has arrived; true once the peer has ended its stream (or the connection
// broke), so that closing resets nothing.
bool DropIncoming(SOCKET socket);

// Closes at once, resetting the connection.
void Abort(SOCKET socket);

struct SendQueue {
  SOCKET socket = INVALID_SOCKET;
  std::string outgoing;
  size_t sent = 0;          // bytes of `outgoing` the system has taken
  bool connecting = false;  // an outgoing connection not established yet
  bool broken = false;      // it failed: nothing more goes out

  bool Drained() const { return sent == outgoing.size(); }

  // The outgoing connection has been made, or has failed.
  void Connected(bool made) {
    connecting = false;
    broken = broken || !made;
  }

  // Hands the system what it takes now, without blocking.
  void Flush();
};

}  // namespace sock
