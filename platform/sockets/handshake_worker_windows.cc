// The system's thread pool runs the drains. A thread of the worker's own would have to end while
// the module is being unloaded, when the component goes with it: ending a thread then waits for
// the unloading, which waits for the thread. A pool's thread does not end, and waiting for its
// callback to return needs nothing the unloading holds.
#include <windows.h>

#include "platform/sockets/handshake_worker_thread.h"

namespace sock {

struct HandshakeWorker::Thread::System {
  static void CALLBACK Callback(PTP_CALLBACK_INSTANCE, void* system, PTP_WORK) {
    static_cast<System*>(system)->drain();
  }

  std::function<void()> drain;
  PTP_WORK work = nullptr;
};

HandshakeWorker::Thread::Thread(std::function<void()> drain) : system_(std::make_unique<System>()) {
  system_->drain = std::move(drain);
  system_->work = ::CreateThreadpoolWork(&System::Callback, system_.get(), nullptr);
}

HandshakeWorker::Thread::~Thread() {
  if (!system_->work) return;
  ::WaitForThreadpoolWorkCallbacks(system_->work, TRUE);
  ::CloseThreadpoolWork(system_->work);
}

void HandshakeWorker::Thread::Start() {
  // Without a work object (the system refused one) the drain runs here, on the serving thread.
  if (system_->work) {
    ::SubmitThreadpoolWork(system_->work);
  } else {
    system_->drain();
  }
}

}  // namespace sock
