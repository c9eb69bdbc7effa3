#pragma once
// Where the public-key work of TLS handshakes runs, so that the thread serving the connections
// only moves bytes meanwhile. Tasks run one at a time; each belongs to a peer address, and the
// next task is the oldest of the address whose turn came longest ago, so that a burst of
// handshakes from one address delays another caller's by a task or two at most. One task at a
// time keeps the listener's random source, session cache and ticket key to one thread at a
// time, which the library's builds without locking need.
// The thread is the system's (handshake_worker_posix.cc: one of its own; _windows.cc: the
// system's thread pool, since a thread of its own could not be waited for while the module is
// being unloaded, where the component may go).

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace sock {

class HandshakeWorker {
 public:
  // `after_each` runs on the worker's thread after every task.
  explicit HandshakeWorker(std::function<void()> after_each);
  // Drops the tasks not started and waits for the one running.
  ~HandshakeWorker();
  HandshakeWorker(const HandshakeWorker&) = delete;
  HandshakeWorker& operator=(const HandshakeWorker&) = delete;

  void Run(const std::string& peer, std::function<void()> task);

 private:
  struct Task {
    std::string peer;
    std::function<void()> run;
  };
  // The system's thread that drains the queue when started.
  class Thread;

  // On the worker's thread: runs the queued tasks until none is left or the worker stops.
  void Drain();
  // The task to run next, taken off the queue (which holds one at least).
  Task Next();

  const std::function<void()> after_each_;
  std::mutex guard_;
  std::deque<Task> tasks_;
  std::unordered_map<std::string, uint64_t> last_turns_;  // of the peers with a task queued
  uint64_t turns_ = 0;
  bool draining_ = false;  // the thread has been started and has not found the queue empty
  bool stopping_ = false;
  std::unique_ptr<Thread> thread_;  // last: goes first
};

}  // namespace sock
