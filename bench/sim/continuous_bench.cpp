// What one continuous reading costs the simulated analyzer at no cycle delay: the reply
// of a run's acquisition query, made and handed over. A run measures the host only when
// this is small against the host's own time per reading.
//
//   sim_continuous_bench [benchmark options]

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "base/clock.h"
#include "sim/analyzer.h"

namespace {

using namespace std::chrono_literals;

// The acquisition prefix, then the value lists: the first eight values of the normal
// catalogue (as the end-to-end run bench asks), a three-phase set, and harmonics.
const char* const kLists[] = {
    "UTRMS1?;UAC1?;UDC1?;UPP1?;UREC1?;UCF1?;UFF1?;UMAX1?",
    "UTRMS1?;UTRMS2?;UTRMS3?;ITRMS1?;ITRMS2?;ITRMS3?;P1?;P2?;P3?;Q4?;S4?;PF4?;FREQ1?;"
    "EP1?;INTR1?;DIST1?",
    "UTRMS1?;HUAM1? (1:40);HIAM1? (1:40);HIPH1? (1:40)",
};

void ContinuousReading(benchmark::State& bench) {
  base::FakeClock clock;
  sim::Options o;
  o.time_scale = 0.0;
  sim::Analyzer a(o, clock);
  a.Write("SYST:LANG SHORT\nFRMT PACKED\nCYCL 0.5\n");
  a.Write(std::string("ACTN;DATE?;TIME?;CYCR?;KEY?;") + kLists[bench.range(0)] + "\n");
  a.Write("CONT ON\n");
  std::size_t bytes = 0;
  for (auto _ : bench) {
    // A real host takes some time per reading, so every reading sees a new instant.
    clock.Advance(50us);
    const std::string r = a.Read(1 << 20, clock.Now());
    bytes += r.size();
    benchmark::DoNotOptimize(r.data());
  }
  bench.SetItemsProcessed(bench.iterations());
  bench.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(ContinuousReading)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
