// Capacity of a running program on 127.0.0.1: `--clients` clients each send `--requests` valid
// requests of one action on the demo database (room 101), one after the other, each on a new
// connection: GETINFO, ROOM SERVICE (every order its own number, so every one is posted) or
// GETSTATEMENT. A request's wait runs from its connect to the end of its reply (not to the close
// that follows a second later). Bounded: at most 5000 requests in all, 300 s of waiting for any
// one reply, and no request started after `--seconds` (default 300). Reports requests answered
// per second and the 50th and 99th percentile waits.
//
//   serving_load --port 7100 [--action getinfo|roomservice|statement] [--clients 10]
//                [--requests 20] [--seconds 300]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/exchange/hostile_load/hostile_peers.h"
#include "bench/exchange/support/demo_requests.h"

namespace {

using namespace std::chrono_literals;
using bench_support::DemoAction;
using hostile::Clock;
using hostile::Percentile;

constexpr auto kReplyLimit = 300s;
constexpr int kMaxRequests = 5000;

std::optional<DemoAction> ActionOption(int argc, char** argv) {
  const char* name = "getinfo";
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--action") == 0) name = argv[i + 1];
  }
  if (std::strcmp(name, "getinfo") == 0) return DemoAction::kGetInfo;
  if (std::strcmp(name, "roomservice") == 0) return DemoAction::kRoomService;
  if (std::strcmp(name, "statement") == 0) return DemoAction::kStatement;
  return std::nullopt;
}

// The request of `client`'s `number`th send. Order numbers are unique across the run and across
// runs a second apart (15 characters at most: the server keeps no more).
std::string RequestFor(DemoAction action, long run, int client, int number) {
  switch (action) {
    case DemoAction::kGetInfo:
      return bench_support::DemoGetInfoRequest();
    case DemoAction::kRoomService: {
      char order[32];
      std::snprintf(order, sizeof order, "L%05ld%03d%04d", run % 100000, client, number);
      return bench_support::DemoRoomServiceRequest(order);
    }
    case DemoAction::kStatement:
      break;
  }
  return bench_support::DemoStatementRequest();
}

}  // namespace

int main(int argc, char** argv) {
  const int port = hostile::IntOption(argc, argv, "--port", 0);
  const std::optional<DemoAction> action = ActionOption(argc, argv);
  const int clients = std::clamp(hostile::IntOption(argc, argv, "--clients", 10), 1, 200);
  const int requests =
      std::clamp(hostile::IntOption(argc, argv, "--requests", 20), 1, kMaxRequests / clients);
  const auto seconds =
      std::chrono::seconds(std::clamp(hostile::IntOption(argc, argv, "--seconds", 300), 1, 3600));
  if (port <= 0 || !action) {
    std::fprintf(stderr,
                 "usage: serving_load --port PORT [--action getinfo|roomservice|statement]"
                 " [--clients N] [--requests M] [--seconds S]\n");
    return 2;
  }
  const long run = static_cast<long>(std::time(nullptr));
  const char* mark = bench_support::DemoReplyMark(*action);

  std::mutex guard;
  std::vector<double> waits;
  std::atomic<int> failed{0};
  const Clock::time_point start = Clock::now();
  const Clock::time_point last_start = start + seconds;
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      for (int r = 0; r < requests && Clock::now() < last_start; ++r) {
        const std::string request = RequestFor(*action, run, c, r);
        const Clock::time_point sent = Clock::now();
        const std::string reply = hostile::Exchange(port, request, kReplyLimit, true);
        const double wait = std::chrono::duration<double>(Clock::now() - sent).count();
        if (reply.find(mark) == std::string::npos) {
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
