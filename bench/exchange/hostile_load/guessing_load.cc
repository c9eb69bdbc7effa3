// Password guessing against a running program on 127.0.0.1, bounded in count and time: peers
// connecting from 127.0.0.2 send GETINFO requests with a wrong password, one after the other,
// while valid GETINFO requests from 127.0.0.1 come one every two seconds. It reports the waits
// of the valid requests, and how many guesses were answered and how many closed unanswered.
//
//   guessing_load --port 7100 [--guessers 10] [--seconds 40] [--every-ms 2000]

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/exchange/hostile_load/hostile_peers.h"
#include "bench/exchange/support/demo_requests.h"

namespace {

using namespace std::chrono_literals;
using hostile::Clock;

constexpr char kGuesserAddress[] = "127.0.0.2";
constexpr auto kReplyLimit = 60s;

struct Guesses {
  std::atomic<int> answered{0};    // replies "Bad User"
  std::atomic<int> unanswered{0};  // connections closed (or refused) without a reply
};

void Guesser(int port, const std::atomic<bool>& stop, Guesses& guesses) {
  while (!stop) {
    const std::string reply = hostile::Exchange(port, bench_support::DemoWrongPasswordRequest(),
                                                kReplyLimit, true, kGuesserAddress);
    if (reply.find("Bad User") != std::string::npos) {
      ++guesses.answered;
    } else {
      ++guesses.unanswered;
      std::this_thread::sleep_for(20ms);  // a refused peer tries again at once, but not in a spin
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int port = hostile::IntOption(argc, argv, "--port", 0);
  const int guessers = std::clamp(hostile::IntOption(argc, argv, "--guessers", 10), 0, 50);
  const int seconds = std::clamp(hostile::IntOption(argc, argv, "--seconds", 40), 1, 600);
  const int every_ms = std::clamp(hostile::IntOption(argc, argv, "--every-ms", 2000), 10, 60000);
  if (port <= 0) {
    std::fprintf(stderr,
                 "usage: guessing_load --port PORT [--guessers N] [--seconds S] "
                 "[--every-ms MS]\n");
    return 2;
  }

  std::atomic<bool> stop{false};
  Guesses guesses;
  std::vector<std::thread> peers;
  for (int i = 0; i < guessers; ++i) {
    peers.emplace_back(Guesser, port, std::cref(stop), std::ref(guesses));
  }
  const int valid = std::max(1, seconds * 1000 / every_ms);
  std::vector<double> waits(static_cast<size_t>(valid), -1);
  std::vector<std::thread> requests;
  for (int i = 0; i < valid; ++i) {
    requests.emplace_back([&, i] {
      const Clock::time_point start = Clock::now();
      const std::string reply =
          hostile::Exchange(port, bench_support::DemoGetInfoRequest(), kReplyLimit, true);
      if (reply.find(bench_support::DemoReplyMark(bench_support::DemoAction::kGetInfo)) !=
          std::string::npos) {
        waits[static_cast<size_t>(i)] = std::chrono::duration<double>(Clock::now() - start).count();
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(every_ms));
  }
  for (std::thread& request : requests) request.join();
  stop = true;
  for (std::thread& peer : peers) peer.join();

  waits.erase(std::remove(waits.begin(), waits.end(), -1.0), waits.end());
  std::sort(waits.begin(), waits.end());
  std::printf("valid GETINFO answered: %zu of %d\n", waits.size(), valid);
  if (!waits.empty()) {
    std::printf("wait of the answered: median %.2f s, worst %.2f s\n", waits[waits.size() / 2],
                waits.back());
  }
  std::printf("guesses from %s: %d answered \"Bad User\", %d closed without a reply\n",
              kGuesserAddress, guesses.answered.load(), guesses.unanswered.load());
  return waits.size() == static_cast<size_t>(valid) ? 0 : 1;
}
