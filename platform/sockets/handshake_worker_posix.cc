// A thread of the worker's own, waiting for its starts.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/sockets/handshake_worker_thread.h"

namespace sock {

struct HandshakeWorker::Thread::System {
  explicit System(std::function<void()> run) : drain(std::move(run)), thread([this] { Serve(); }) {}

  void Serve() {
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(guard);
        // The predicate guards against spurious wakeups and against a notify sent before the wait
        // began, since both flags are read under the lock.
        woken.wait(lock, [this] { return started || stopping; });
        if (stopping) return;
        // Cleared before the drain runs, so a Start made during the drain wakes the loop once more
        // afterwards.
        started = false;
      }
      drain();
    }
  }

  const std::function<void()> drain;
  std::mutex guard;
  std::condition_variable woken;
  bool started = false;
  bool stopping = false;
  std::thread thread;  // last: starts once everything above exists
};

HandshakeWorker::Thread::Thread(std::function<void()> drain)
    : system_(std::make_unique<System>(std::move(drain))) {}

// join returns only once Serve sees stopping, which it checks only between drains, so a drain
// under way finishes first.
HandshakeWorker::Thread::~Thread() {
  {
    std::lock_guard<std::mutex> lock(system_->guard);
    system_->stopping = true;
  }
  system_->woken.notify_one();
  system_->thread.join();
}

void HandshakeWorker::Thread::Start() {
  {
    std::lock_guard<std::mutex> lock(system_->guard);
    system_->started = true;
  }
  system_->woken.notify_one();
}

}  // namespace sock
