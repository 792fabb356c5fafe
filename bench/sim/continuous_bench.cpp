// What one continuous reading costs the simulated analyzer at no cycle delay: the reply
// of a run's acquisition query, made and handed over. A run measures the host only when
// this is small against the host's own time per reading.
//
//   sim_continuous_bench [benchmark options]

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "base/clock.h"
#include "bench/sim/acquisition_lists.h"
#include "sim/analyzer.h"

namespace {

using namespace std::chrono_literals;

void ContinuousReading(benchmark::State& bench) {
  base::FakeClock clock;
  sim::Options o;
  o.time_scale = 0.0;
  sim::Analyzer a(o, clock);
  a.Write("SYST:LANG SHORT\nFRMT PACKED\nCYCL 0.5\n");
  a.Write(std::string(bench_sim::kAcquisitionPrefix) + bench_sim::kLists[bench.range(0)] + "\n");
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
