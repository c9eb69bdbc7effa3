/*
 * Thin wrappers over Winsock calls on one socket, plus SendQueue::Flush, which hands a queue's
 * unsent bytes to a non-blocking socket. Only Ready waits, and only up to its timeout.
 */
#include "platform/sockets/winsock_queue.h"

#include <algorithm>
#include <climits>

namespace sock {

int64_t UnreadBytes(SOCKET socket) {
  u_long count = 0;
  // A failed query counts as nothing waiting.
  return ::ioctlsocket(socket, FIONREAD, &count) == 0 ? static_cast<int64_t>(count) : 0;
}

bool Ready(SOCKET socket, bool write, std::chrono::milliseconds timeout) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(socket, &set);
  const auto ms = std::max<int64_t>(timeout.count(), 0);
  // For example, 2500 ms becomes 2 s and 500000 µs.
  timeval limit{static_cast<long>(ms / 1000), static_cast<long>(ms % 1000 * 1000)};
  return ::select(0, write ? nullptr : &set, write ? &set : nullptr, nullptr, &limit) > 0;
}

bool DropIncoming(SOCKET socket) {
  char sink[4096];
  for (;;) {
    const int count = ::recv(socket, sink, sizeof sink, 0);
    if (count > 0) continue;
    // A result of 0 means the peer ended its stream, and any error other than would-block means
    // the connection broke; both return true. Would-block returns false: everything that arrived
    // was dropped, but the stream goes on.
    return count == 0 || ::WSAGetLastError() != WSAEWOULDBLOCK;
  }
}

void Abort(SOCKET socket) {
  // l_onoff 1 with l_linger 0 makes closesocket reset the connection at once and discard unsent
  // bytes.
  linger at_once{1, 0};
  ::setsockopt(socket, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&at_once),
               sizeof at_once);
  ::closesocket(socket);
}

void SendQueue::Flush() {
  while (!connecting && !broken && !Drained()) {
    // send takes an int length, so each piece is capped at INT_MAX.
    const int piece = static_cast<int>(std::min<size_t>(outgoing.size() - sent, INT_MAX));
    const int taken = ::send(socket, outgoing.data() + sent, piece, 0);
    if (taken == SOCKET_ERROR) {
      if (::WSAGetLastError() != WSAEWOULDBLOCK) broken = true;  // FD_WRITE comes when room
      break;
    }
    sent += static_cast<size_t>(taken);
  }
  // The buffer is freed once everything is sent or nothing more can go; sent is reset so that
  // Drained stays true.
  if (broken || Drained()) {
    outgoing.clear();
    sent = 0;
  }
}

}  // namespace sock
