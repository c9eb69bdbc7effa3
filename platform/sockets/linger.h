#pragma once
// Connections the owner has closed, ended the way web servers end theirs (a lingering close):
// what is queued is sent, then the sending side is ended, then whatever the peer still sends is
// read and dropped until the peer ends its stream too, and only then is the socket closed. A
// socket closed with unread bytes would reset the connection, and the peer's system would
// throw away the reply it had already received. A peer that stops reading is cut off after
// kSendLimit; one that keeps sending after kDrainLimit. Destroying the Linger (component
// shutdown) does the same, blocking, within kShutdownLimit for all of them.

#include <QAbstractSocket>
#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>
#include <vector>

namespace sock {

class Linger {
 public:
  static constexpr std::chrono::milliseconds kSendLimit{60000};
  static constexpr std::chrono::milliseconds kDrainLimit{2000};
  static constexpr std::chrono::milliseconds kShutdownLimit{5000};

  Linger();
  ~Linger();
  Linger(const Linger&) = delete;
  Linger& operator=(const Linger&) = delete;

  // Ends `socket` as above; the socket must carry no other handlers.
  void Close(std::unique_ptr<QAbstractSocket> socket);

 private:
  struct Entry {
    std::unique_ptr<QAbstractSocket> socket;
    QDeadlineTimer deadline;  // of the current stage: sending, then draining
    bool draining = false;    // the sending side is ended; the peer's bytes are dropped
  };
  // Moves `entry` on as far as it goes now without blocking.
  void Advance(Entry& entry);
  // Deletes the entries that have closed or run out of time. Runs from the timer, never
  // inside a socket's own signal, so deleting the socket is safe.
  void Sweep();

  std::vector<Entry> entries_;
  QObject context_;  // receiver of the sockets' signals
  QTimer sweep_timer_;
};

}  // namespace sock
