// Capacity of a running program on 127.0.0.1: `--clients` clients each send `--requests` valid
// GETINFO requests (room 101 of the demo database), one after the other, each on a new
// connection. A request's wait runs from its connect to the end of its reply (not to the close
// that follows a second later). Bounded: at most 5000 requests in all and 300 s of waiting for
// any one reply. Reports requests answered per second and the 50th and 99th percentile waits.
//
//   serving_load --port 7100 [--clients 10] [--requests 20]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/exchange/hostile_load/hostile_peers.h"

namespace {

using namespace std::chrono_literals;
using hostile::Clock;

constexpr auto kReplyLimit = 300s;
constexpr int kMaxRequests = 5000;

double Percentile(const std::vector<double>& sorted, double share) {
  const auto at = static_cast<size_t>(share * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[at];
}

}  // namespace

int main(int argc, char** argv) {
  const int port = hostile::IntOption(argc, argv, "--port", 0);
  const int clients = std::clamp(hostile::IntOption(argc, argv, "--clients", 10), 1, 200);
  const int requests =
      std::clamp(hostile::IntOption(argc, argv, "--requests", 20), 1, kMaxRequests / clients);
  if (port <= 0) {
    std::fprintf(stderr, "usage: serving_load --port PORT [--clients N] [--requests M]\n");
    return 2;
  }

  std::mutex guard;
  std::vector<double> waits;
  std::atomic<int> failed{0};
  const Clock::time_point start = Clock::now();
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&] {
      for (int r = 0; r < requests; ++r) {
        const Clock::time_point sent = Clock::now();
        const std::string reply =
            hostile::Exchange(port, hostile::DemoGetInfoRequest(), kReplyLimit, true);
        const double wait = std::chrono::duration<double>(Clock::now() - sent).count();
        if (reply.find("<Room>101</Room>") == std::string::npos) {
          ++failed;
          continue;
        }
        std::lock_guard<std::mutex> lock(guard);
        waits.push_back(wait);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

  std::sort(waits.begin(), waits.end());
  std::printf("clients %d, requests %d: answered %zu, failed %d in %.2f s: %.1f requests/s",
              clients, clients * requests, waits.size(), failed.load(), elapsed,
              static_cast<double>(waits.size()) / elapsed);
  if (!waits.empty()) {
    std::printf(", wait p50 %.1f ms, p99 %.1f ms", Percentile(waits, 0.5) * 1000,
                Percentile(waits, 0.99) * 1000);
  }
  std::printf("\n");
  return failed == 0 ? 0 : 1;
}
