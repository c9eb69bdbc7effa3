#pragma once
// Connections the owner has closed, ended the way web servers end theirs (a lingering close):
// what is queued is sent, then the sending side is ended, then whatever the peer still sends is
// read and dropped until the peer ends its stream too, and only then is the socket closed. A
// socket closed with unread bytes would reset the connection, and the peer's system would
// throw away the reply it had already received. A peer that stops reading is cut off after
// kSendLimit; one that keeps sending after kDrainLimit. Destroying the Linger (component
// shutdown) does the same, blocking, within kShutdownLimit for all of them.

#include <chrono>
#include <memory>
#include <vector>

#include "platform/sockets/transport.h"

namespace sock {

class Linger {
 public:
  static constexpr std::chrono::milliseconds kSendLimit{60000};
  static constexpr std::chrono::milliseconds kDrainLimit{2000};
  static constexpr std::chrono::milliseconds kShutdownLimit{5000};

  // `transport` must outlive this Linger.
  explicit Linger(Transport& transport);
  ~Linger();
  Linger(const Linger&) = delete;
  Linger& operator=(const Linger&) = delete;

  // Ends `stream` as above; it must be watched by nothing else.
  void Close(std::unique_ptr<Stream> stream);

 private:
  using Clock = std::chrono::steady_clock;

  struct Entry {
    std::unique_ptr<Stream> stream;
    Clock::time_point deadline;  // of the current stage: sending, then draining
    bool draining = false;       // the sending side is ended; the peer's bytes are dropped
    bool peer_ended = false;     // the socket can be closed
  };
  // Moves `entry` on as far as it goes now without blocking.
  static void Advance(Entry& entry);
  // Advances `entry`; once it is done it is swept soon.
  void AdvanceAndSweepWhenDone(Entry& entry);
  // Advances the entry of `stream` after one of its events.
  void OnEvent(const Stream* stream);
  // Closes the entries that are done or out of time. Runs from the timer, never inside a
  // stream's own event, so closing the stream is safe.
  void Sweep();
  // Ends `entry` blocking, by `limit` at the latest.
  static void Finish(Entry& entry, Clock::time_point limit);

  std::vector<Entry> entries_;
  std::unique_ptr<Timer> sweep_timer_;
};

}  // namespace sock
