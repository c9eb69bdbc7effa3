#pragma once
// The Winsock connections the owner has closed, ended by a lingering close (see
// Transport::Linger): what is queued is sent, then the sending side is ended, then whatever the
// peer still sends is read and dropped until the peer ends too, and only then is the socket
// closed. Their events come through the transport's window, as do the ticks of the timer that
// cuts off the ones out of time. Windows only.

#include <winsock2.h>  // also windows.h

#include <chrono>
#include <vector>

#include "platform/sockets/winsock_queue.h"

namespace sock {

class LingeringStreams {
 public:
  static constexpr UINT_PTR kSweepTimer = 1;  // WM_TIMER's id on the window

  // `window` receives the sockets' events and the sweep timer's ticks; it must outlive this.
  explicit LingeringStreams(HWND window) : window_(window) {}
  // Ends every connection left, blocking, within kShutdownLimit.
  ~LingeringStreams();
  LingeringStreams(const LingeringStreams&) = delete;
  LingeringStreams& operator=(const LingeringStreams&) = delete;

  // Ends `queue`'s connection as above (a broken one at once).
  void Add(SendQueue queue);
  // An event of `socket`; false when it is none of these connections'.
  bool OnEvent(SOCKET socket, WORD event, WORD error);
  // Closes the connections that are done or out of time.
  void Sweep();

 private:
  struct Closing {
    SendQueue queue;
    std::chrono::steady_clock::time_point deadline;  // of the current stage: sending, draining
    bool draining = false;    // the sending side is ended; the peer's bytes are dropped
    bool peer_ended = false;  // the socket can be closed

    // Moves on as far as it goes now without blocking.
    void Advance();
  };

  HWND window_;
  std::vector<Closing> closing_;
};

}  // namespace sock
