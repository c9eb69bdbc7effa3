/*
 * Takes connections the owner has closed and moves each one through sending, ending its sending
 * side, and dropping the peer's bytes. Socket events passed to OnEvent and the repeating sweep
 * timer drive this. Each Closing has one deadline: kSendLimit from Add, then kDrainLimit from the
 * moment its send side is shut. Sweep removes the ones that finished, broke or ran out of time,
 * closing them normally or resetting them. The destructor stops their notifications and waits with
 * select, with one limit shared by all of them.
 */
#include "platform/sockets/winsock_linger.h"

#include <algorithm>

namespace sock {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The sweep repeats every 250 ms while any connection is closing, so deadlines that pass with no
// socket event are still caught.
constexpr UINT kSweepIntervalMs = 250;
// A peer that stops reading is cut off after kSendLimit, one that keeps sending after its end
// kDrainLimit after that; at shutdown the transport blocks at most kShutdownLimit.
constexpr milliseconds kSendLimit{60000};
constexpr milliseconds kDrainLimit{2000};
constexpr milliseconds kShutdownLimit{5000};

// This is negative once the limit has passed; Ready treats that as zero.
milliseconds Left(Clock::time_point limit) {
  return std::chrono::duration_cast<milliseconds>(limit - Clock::now());
}

}  // namespace

void LingeringStreams::Closing::Advance() {
  // The send side is shut only once every queued byte has been taken, and only once; at that point
  // the deadline restarts for the drain stage.
  if (!draining && !queue.broken && !queue.connecting && queue.Drained()) {
    ::shutdown(queue.socket, SD_SEND);  // the end goes after every byte the system took
    draining = true;
    deadline = Clock::now() + kDrainLimit;
  }
  // This also runs on the call that just shut the send side, so bytes already waiting are dropped
  // at once.
  if (draining && !peer_ended) peer_ended = DropIncoming(queue.socket);
}

void LingeringStreams::Add(SendQueue queue) {
  if (queue.broken) return Abort(queue.socket);
  closing_.push_back({std::move(queue), Clock::now() + kSendLimit});
  // Advancing at once shuts down a queue that is already drained without waiting for an event;
  // setting the same timer id again only restarts the sweep.
  closing_.back().Advance();
  ::SetTimer(window_, kSweepTimer, kSweepIntervalMs, nullptr);
}

bool LingeringStreams::OnEvent(SOCKET socket, WORD event, WORD error) {
  for (Closing& closing : closing_) {
    if (closing.queue.socket != socket) continue;
    // An FD_CONNECT with a nonzero error marks the queue broken, and the Sweep below aborts it.
    if (event == FD_CONNECT) closing.queue.Connected(error == 0);
    closing.queue.Flush();
    closing.Advance();
    // Sweeping here closes a connection that has just finished now instead of at the next tick;
    // the loop returns before it touches `closing` again.
    Sweep();
    return true;
  }
  return false;
}

void LingeringStreams::Sweep() {
  const Clock::time_point now = Clock::now();
  std::erase_if(closing_, [now](Closing& closing) {
    // The peer has ended its stream and nothing unread is left, so a normal close sends no reset.
    if (closing.peer_ended) {
      ::closesocket(closing.queue.socket);
      return true;
    }
    // The deadline belongs to the current stage: sending from Add, or draining from the shutdown.
    if (closing.queue.broken || now > closing.deadline) {
      Abort(closing.queue.socket);
      return true;
    }
    return false;
  });
  if (closing_.empty()) ::KillTimer(window_, kSweepTimer);
}

LingeringStreams::~LingeringStreams() {
  // The limit is shared by all connections, so three stuck peers take at most 5000 ms in total,
  // not 15000.
  const Clock::time_point limit = Clock::now() + kShutdownLimit;
  for (Closing& closing : closing_) {
    SendQueue& queue = closing.queue;
    ::WSAAsyncSelect(queue.socket, window_, 0, 0);  // no more events: blocking waits below
    // Each time the socket becomes writable, connecting is cleared (writability means the connect
    // finished) and whatever fits is sent.
    while (!queue.broken && !closing.draining && Clock::now() < limit) {
      if (Ready(queue.socket, true, Left(limit))) {
        queue.connecting = false;
        queue.Flush();
        closing.Advance();
      }
    }
    // Draining ends at the earlier of the shared shutdown limit and this connection's own drain
    // deadline.
    const Clock::time_point drain_limit = std::min(limit, closing.deadline);
    while (closing.draining && !closing.peer_ended && Clock::now() < drain_limit) {
      if (Ready(queue.socket, false, Left(drain_limit))) closing.Advance();
    }
    if (closing.peer_ended) {
      ::closesocket(queue.socket);
    } else {
      Abort(queue.socket);
    }
  }
  ::KillTimer(window_, kSweepTimer);
}

}  // namespace sock
