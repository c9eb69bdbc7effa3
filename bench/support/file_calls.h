#pragma once
// File calls of the storage engine per benchmark iteration, reported beside the time:
//   const bench_support::FileCallCounts start = bench_support::EngineFileCalls();
//   for (auto _ : state) ...;
//   bench_support::ReportFileCalls(state, start);

#include <benchmark/benchmark.h>

#include "bench/support/counting/counting_env.h"

namespace bench_support {

// The engine's file calls so far. A benchmark program that links this counts every file call of
// the engine from its start: the counting Env is installed before main runs.
const bench_support::FileCallCounts& EngineFileCalls();

// Puts the file calls made since `start` into the state's counters, per iteration: file_calls
// (all of them), reads, writes and locks (taken and released).
void ReportFileCalls(benchmark::State& state, const bench_support::FileCallCounts& start);

}  // namespace bench_support
