// A hostile load against a running program on 127.0.0.1, bounded in count and time: peers that
// send random bytes, stay silent, trickle a request that never ends, or send a byte and hang up,
// while valid GETINFO requests (room 101 of the demo database) come one every two seconds. It
// reports how many valid requests were answered within 120 s, and the waits.
//
//   hostile_load --port 7100 [--valid 50] [--every-ms 2000] [--seed 1]

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/exchange/hostile_load/hostile_peers.h"
#include "bench/exchange/support/demo_requests.h"

namespace {

using namespace std::chrono_literals;
using hostile::Clock;

constexpr auto kReplyLimit = 120s;
constexpr int kRandomPeers = 4, kSilentPeers = 3, kTricklingPeers = 3, kByteAndClosePeers = 2;

struct Outcome {
  bool answered = false;
  double seconds = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const int port = hostile::IntOption(argc, argv, "--port", 0);
  const int valid = std::clamp(hostile::IntOption(argc, argv, "--valid", 50), 1, 500);
  const int every_ms = std::clamp(hostile::IntOption(argc, argv, "--every-ms", 2000), 10, 60000);
  const unsigned seed = static_cast<unsigned>(hostile::IntOption(argc, argv, "--seed", 1));
  if (port <= 0) {
    std::fprintf(stderr,
                 "usage: hostile_load --port PORT [--valid N] [--every-ms MS] [--seed S]\n");
    return 2;
  }

  std::atomic<bool> stop{false};
  std::vector<std::thread> peers;
  for (int i = 0; i < kRandomPeers; ++i)
    peers.emplace_back(hostile::RandomPayloads, port, seed + i, std::cref(stop));
  for (int i = 0; i < kSilentPeers; ++i)
    peers.emplace_back(hostile::SilentPeer, port, std::cref(stop));
  for (int i = 0; i < kTricklingPeers; ++i)
    peers.emplace_back(hostile::TricklingPeer, port, std::cref(stop));
  for (int i = 0; i < kByteAndClosePeers; ++i)
    peers.emplace_back(hostile::ByteAndClose, port, std::cref(stop));

  std::vector<Outcome> outcomes(static_cast<size_t>(valid));
  std::vector<std::thread> requests;
  for (int i = 0; i < valid; ++i) {
    requests.emplace_back([&, i] {
      const Clock::time_point start = Clock::now();
      const std::string reply =
          hostile::Exchange(port, bench_support::DemoGetInfoRequest(), kReplyLimit);
      Outcome& outcome = outcomes[static_cast<size_t>(i)];
      outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
      outcome.answered =
          reply.find(bench_support::DemoReplyMark(bench_support::DemoAction::kGetInfo)) !=
              std::string::npos &&
          outcome.seconds <= std::chrono::duration<double>(kReplyLimit).count();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(every_ms));
  }
  for (std::thread& request : requests) request.join();
  stop = true;
  for (std::thread& peer : peers) peer.join();

  std::vector<double> waits;
  for (const Outcome& outcome : outcomes) {
    if (outcome.answered) waits.push_back(outcome.seconds);
  }
  std::sort(waits.begin(), waits.end());
  std::printf("valid requests answered within 120 s: %zu of %d\n", waits.size(), valid);
  if (!waits.empty()) {
    std::printf("wait of the answered: median %.2f s, worst %.2f s\n", waits[waits.size() / 2],
                waits.back());
  }
  return waits.size() == static_cast<size_t>(valid) ? 0 : 1;
}
