/*
 * Installs one CountingEnv as the engine's Env before main runs and reports what it counted as
 * benchmark counters. InstalledCountingEnv builds it on first use and calls SetEnv;
 * kInstalledAtStart makes that first use happen during static initialization. ReportFileCalls
 * subtracts a start snapshot from the current counts and divides each difference by the iteration
 * count.
 */
#include "bench/support/file_calls.h"

namespace bench_support {
namespace {

bench_support::CountingEnv& InstalledCountingEnv() {
  static bench_support::CountingEnv* const env = [] {
    auto* counting = new bench_support::CountingEnv();  // never destroyed: files may outlive main
    xbase::SetEnv(counting);
    return counting;
  }();
  return *env;
}

// Initializing this namespace-scope constant calls InstalledCountingEnv, so the Env is in place
// before any file call the program makes after this point.
const bool kInstalledAtStart = (InstalledCountingEnv(), true);

}  // namespace

const bench_support::FileCallCounts& EngineFileCalls() { return InstalledCountingEnv().counts(); }

void ReportFileCalls(benchmark::State& state, const bench_support::FileCallCounts& start) {
  const bench_support::FileCallCounts& now = EngineFileCalls();
  auto per_iteration = [](uint64_t calls) {
    return benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
  };
  state.counters["file_calls"] = per_iteration(now.Total() - start.Total());
  state.counters["reads"] = per_iteration(now.reads - start.reads);
  state.counters["writes"] = per_iteration(now.writes - start.writes);
  state.counters["locks"] = per_iteration(now.locks + now.unlocks - start.locks - start.unlocks);
}

}  // namespace bench_support
