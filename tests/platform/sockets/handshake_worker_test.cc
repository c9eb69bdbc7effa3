// The handshake worker's turns: a queue of one address's tasks does not keep another address's
// task waiting behind all of them, and tasks not started when the worker goes are dropped.
#include "platform/sockets/handshake_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sock {
namespace {

using namespace std::chrono_literals;

// A worker whose first task holds it until Release, so that the test can queue behind it.
class HeldWorker {
 public:
  HeldWorker() : worker_([this] { ++finished_; }) {
    worker_.Run("first", [this] { release_.get_future().wait(); });
  }
  void Run(const std::string& peer, const std::string& name) {
    worker_.Run(peer, [this, name] {
      std::lock_guard<std::mutex> lock(guard_);
      order_.push_back(name);
    });
  }
  void Release() { release_.set_value(); }
  // Waits (bounded) until `count` tasks have finished, the holding one included.
  bool AwaitFinished(int count) {
    for (int wait = 0; wait < 1000 && finished_ < count; ++wait) std::this_thread::sleep_for(5ms);
    return finished_ >= count;
  }
  std::vector<std::string> Order() {
    std::lock_guard<std::mutex> lock(guard_);
    return order_;
  }

 private:
  std::promise<void> release_;
  std::atomic<int> finished_{0};
  std::mutex guard_;
  std::vector<std::string> order_;
  HandshakeWorker worker_;  // last: goes first, before what its tasks use
};

TEST(HandshakeWorkerTest, AnotherAddressIsServedBeforeABurstFromOneAddress) {
  HeldWorker worker;
  for (const char* name : {"a1", "a2", "a3"}) worker.Run("127.0.0.2", name);
  worker.Run("127.0.0.1", "b1");
  worker.Run("127.0.0.2", "a4");
  worker.Release();
  ASSERT_TRUE(worker.AwaitFinished(6));
  EXPECT_EQ(worker.Order(), (std::vector<std::string>{"a1", "b1", "a2", "a3", "a4"}));
}

TEST(HandshakeWorkerTest, TasksNotStartedAreDroppedWhenTheWorkerGoes) {
  std::atomic<int> ran{0};
  std::promise<void> started;
  std::promise<void> release;
  std::thread releaser;
  {
    HandshakeWorker worker([] {});
    worker.Run("a", [&] {
      started.set_value();
      release.get_future().wait();
      ++ran;
    });
    for (int i = 0; i < 3; ++i) worker.Run("a", [&] { ++ran; });
    started.get_future().wait();
    // The destructor waits for the running task: let it end once the destructor has begun.
    releaser = std::thread([&] {
      std::this_thread::sleep_for(50ms);
      release.set_value();
    });
  }
  releaser.join();
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace sock
