// Request handling from the complete request text to the reply bytes (the pause after the reply
// left out), on the enlarged demo database: GETINFO, ROOM SERVICE with one and with ten items
// (every iteration a real posting, so the folio grows), the same order sent again (found,
// posted once) and GETSTATEMENT of a 500-line folio; IMP_CTA alone too. Beside the time, the
// storage engine's file calls per request.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/exchange/support/bench_program.h"
#include "bench/exchange/support/enlarged_database.h"
#include "bench/support/file_calls.h"
#include "exchange/imp_cta.h"
#include "tests/exchange/request_text.h"

namespace exchange {
namespace {

using bench_support::Program;

std::string Request(const std::string& actions) {
  return testing_support::Envelope(testing_support::Login("ZIRUVUZ", "ZV-2024") + "<ACTIONS>" +
                                   actions + "</ACTIONS>");
}

// Runs `request` once per iteration; stops with an error when the reply is not `expected`.
void RunRequest(benchmark::State& state, const std::string& request, const std::string& expected) {
  bench_support::BenchProgram& program = Program();
  const std::string first = program.Process(request);
  if (first.find(expected) == std::string::npos) {
    state.SkipWithError(("unexpected reply: " + first).c_str());
    return;
  }
  const bench_support::FileCallCounts start = bench_support::EngineFileCalls();
  for (auto _ : state) benchmark::DoNotOptimize(program.Process(request));
  bench_support::ReportFileCalls(state, start);
  state.counters["reply_bytes"] = static_cast<double>(first.size());
}

void BM_GetInfo(benchmark::State& state) {
  RunRequest(state,
             Request("<Action>GETINFO</Action><Room>101</Room><FirstName>Jos\xE9</FirstName>"
                     "<LastName>Mu\xF1oz</LastName>"),
             "<RatePlan>");
}
BENCHMARK(BM_GetInfo)->Unit(benchmark::kMicrosecond);

// `count` items with two taxes each, under order number `number`.
std::string RoomService(int count, const std::string& number) {
  std::string items;
  for (int i = 0; i < count; ++i) {
    items += "<ITEM><Code>A" + std::to_string(i) +
             "</Code><Descrip>Art\xED"
             "culo " +
             std::to_string(i) +
             "</Descrip><Quantity>2</Quantity><Price>1,250.00</Price><Tax1>13</Tax1>"
             "<Tax2>10</Tax2><Tax3>0</Tax3><Notes>sin az\xFA"
             "car</Notes></ITEM>";
  }
  return Request("<Action>ROOM SERVICE</Action><Room>101</Room><Ordernumber>" + number +
                 "</Ordernumber>" + items);
}

// Every iteration a new order of `state.range(0)` items (its own number), so every iteration
// posts; the folio of room 101 grows by three lines each time.
void BM_RoomService(benchmark::State& state) {
  bench_support::BenchProgram& program = Program();
  const int items = static_cast<int>(state.range(0));
  static int order = 0;  // unique across the runs of every item count
  const bench_support::FileCallCounts start = bench_support::EngineFileCalls();
  for (auto _ : state) {
    const std::string reply = program.Process(RoomService(items, "RS-" + std::to_string(++order)));
    if (reply.find("<MESSAGE>Success</MESSAGE>") == std::string::npos) {
      state.SkipWithError(("unexpected reply: " + reply).c_str());
      break;
    }
  }
  bench_support::ReportFileCalls(state, start);
}
BENCHMARK(BM_RoomService)->ArgName("items")->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

// The same order sent again: found on the folio, posted once.
void BM_RoomServiceRepeated(benchmark::State& state) {
  RunRequest(state, RoomService(10, "RS-2024-0042"), "<MESSAGE>Success</MESSAGE>");
}
BENCHMARK(BM_RoomServiceRepeated)->Unit(benchmark::kMicrosecond);

void BM_GetStatement500Lines(benchmark::State& state) {
  RunRequest(state,
             Request("<Action>GETSTATEMENT</Action><Room>" +
                     std::string(bench_support::kStatementRoom) + "</Room>"),
             "<ROOM_INFORMATION");
}
BENCHMARK(BM_GetStatement500Lines)->Unit(benchmark::kMicrosecond);

void BM_IMP_CTA(benchmark::State& state) {
  const std::string& business = Program().business();
  std::string room = bench_support::kStatementRoom;
  room.resize(15, ' ');
  for (auto _ : state) benchmark::DoNotOptimize(IMP_CTA(business, room, "01"));
}
BENCHMARK(BM_IMP_CTA)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace exchange

BENCHMARK_MAIN();
