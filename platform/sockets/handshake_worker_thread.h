#pragma once
// The system's side of the handshake worker (handshake_worker.h): a thread that runs `drain`
// each time it is started, once at a time. One file per system: handshake_worker_posix.cc,
// handshake_worker_windows.cc.

#include <functional>
#include <memory>

#include "platform/sockets/handshake_worker.h"

namespace sock {

class HandshakeWorker::Thread {
 public:
  explicit Thread(std::function<void()> drain);
  // Waits for a drain under way; one started but not begun is dropped.
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Has `drain` run soon, after the one under way if any.
  void Start();

  struct System;  // the system's thread, kept out of this header

 private:
  std::unique_ptr<System> system_;
};

}  // namespace sock
