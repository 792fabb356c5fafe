// The per-reading pipeline of a run (decode, combine, format, table, plot buffer, log
// line) for replies of 10, 300 and 5000 values; prints values per second.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "measure/reply.h"
#include "measure/startup.h"
#include "shell/ui/headless.h"

namespace {

void Pipeline(benchmark::State& bench) {
  const int n = static_cast<int>(bench.range(0));
  ui::Headless headless;
  measure::State s;
  if (measure::StartQuenda(headless.ui, s) != 0) {
    bench.SkipWithError("start-up failed");
    return;
  }
  s.number0 = n;
  s.numbytes = n;
  s.item_num.assign(n, 1);
  s.long_flag.assign(n, 0);
  measure::AsParam a = s.as_param;
  a.data_file = 1;
  a.averaging = 1;
  const std::string path = "/tmp/quenda_pipeline_bench_" + std::to_string(::getpid()) + ".txt";
  measure::LogFile file;
  file.Create(path);
  measure::ReplyReader reader(headless.ui, s, a);
  std::vector<std::uint8_t> reply(4 * (static_cast<std::size_t>(n) + 4));
  const std::uint32_t date = 0x20260101, time = 0x12000000;
  const float cycle = 0.5f;
  std::memcpy(reply.data(), &date, 4);
  std::memcpy(reply.data() + 4, &time, 4);
  std::memcpy(reply.data() + 8, &cycle, 4);
  for (int i = 0; i < n; ++i) {
    const float v = 230.0f + 0.001f * static_cast<float>(i);
    std::memcpy(reply.data() + 16 + 4 * i, &v, 4);
  }
  std::vector<double> values(static_cast<std::size_t>(n) + 4);
  measure::RunRecord record;
  for (auto _ : bench) {
    const int rc = reader.PlaceReading(reply.data(), static_cast<int>(reply.size()), values.data(),
                                       &record, &file);
    benchmark::DoNotOptimize(rc);
  }
  bench.counters["values/s"] =
      benchmark::Counter(static_cast<double>(bench.iterations()) * n, benchmark::Counter::kIsRate);
  file.Close();
  ::unlink(path.c_str());
}

BENCHMARK(Pipeline)->Arg(10)->Arg(300)->Arg(5000);

}  // namespace

BENCHMARK_MAIN();
