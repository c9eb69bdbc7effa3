/*
 * Runs queued handshake tasks one at a time on the worker's thread, each time taking the task of
 * the peer served longest ago. Run queues a task under guard_ and starts the thread only when no
 * drain is under way. Drain then takes tasks through Next until the queue is empty or the worker
 * stops.
 */
#include "platform/sockets/handshake_worker.h"

#include <algorithm>
#include <utility>

#include "platform/sockets/handshake_worker_thread.h"

namespace sock {

HandshakeWorker::HandshakeWorker(std::function<void()> after_each)
    : after_each_(std::move(after_each)), thread_(std::make_unique<Thread>([this] { Drain(); })) {}

HandshakeWorker::~HandshakeWorker() {
  {
    std::lock_guard<std::mutex> lock(guard_);
    stopping_ = true;
    tasks_.clear();
  }
  thread_.reset();  // waits for the task under way
}

void HandshakeWorker::Run(const std::string& peer, std::function<void()> task) {
  bool start = false;
  {
    std::lock_guard<std::mutex> lock(guard_);
    tasks_.push_back(Task{peer, std::move(task)});
    last_turns_.try_emplace(peer, 0);
    // Drain clears draining_ under this same lock when it finds the queue empty, so a task queued
    // after that always starts a new drain.
    start = !draining_;
    draining_ = true;
  }
  if (start) thread_->Start();
}

void HandshakeWorker::Drain() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard<std::mutex> lock(guard_);
      if (stopping_ || tasks_.empty()) {
        draining_ = false;
        return;
      }
      task = Next().run;
    }
    task();
    after_each_();
  }
}

HandshakeWorker::Task HandshakeWorker::Next() {
  auto next = tasks_.begin();
  for (auto task = tasks_.begin(); task != tasks_.end(); ++task) {
    if (last_turns_[task->peer] < last_turns_[next->peer]) next = task;
  }
  Task taken = std::move(*next);
  tasks_.erase(next);
  // A new peer enters at turn 0, so it ranks ahead of every peer already served.
  last_turns_[taken.peer] = ++turns_;
  // An address without tasks is forgotten: the table stays as small as the queue.
  const bool more = std::any_of(tasks_.begin(), tasks_.end(),
                                [&](const Task& task) { return task.peer == taken.peer; });
  if (!more) last_turns_.erase(taken.peer);
  return taken;
}

}  // namespace sock
