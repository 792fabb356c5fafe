// The per-reading pipeline of a run (decode, combine, format, table, plot buffer, log
// line) for replies of 10, 300 and 5000 values; prints values per second.
//
//   measure_pipeline_bench [benchmark options]
//   measure_pipeline_bench --memory [VALUES]   100,000 readings of VALUES values (300);
//                                              prints peak resident memory at 10,000 and
//                                              100,000 readings

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/startup.h"
#include "base/process_memory.h"
#include "measure/reply.h"
#include "shell/ui/headless.h"

namespace {

// A session's reader, its log file and one reply of `n` values.
struct Rig {
  explicit Rig(int n) : n(n) {
    ok = app::StartQuenda(headless.ui, s) == 0;
    s.number0 = n;
    s.numbytes = n;
    s.item_num.assign(n, 1);
    s.long_flag.assign(n, 0);
    a = s.as_param;
    a.data_file = 1;
    a.averaging = 1;
    file.Create(path);
    reader = std::make_unique<measure::ReplyReader>(headless.ui, s, a);
    reply.resize(4 * (static_cast<std::size_t>(n) + 4));
    const std::uint32_t date = 0x20260101, time = 0x12000000;
    const float cycle = 0.5f;
    std::memcpy(reply.data(), &date, 4);
    std::memcpy(reply.data() + 4, &time, 4);
    std::memcpy(reply.data() + 8, &cycle, 4);
    for (int i = 0; i < n; ++i) {
      const float v = 230.0f + 0.001f * static_cast<float>(i);
      std::memcpy(reply.data() + 16 + 4 * i, &v, 4);
    }
    values.resize(static_cast<std::size_t>(n) + 4);
  }
  ~Rig() {
    reader.reset();
    file.Close();
    ::unlink(path.c_str());
  }
  int Place() {
    return reader->PlaceReading(reply.data(), static_cast<int>(reply.size()), values.data(),
                                &record, &file);
  }

  const int n;
  bool ok = false;
  ui::Headless headless;
  state::State s;
  state::AsParam a;
  const std::string path = "/tmp/quenda_pipeline_bench_" + std::to_string(::getpid()) + ".txt";
  measure::LogFile file;
  std::unique_ptr<measure::ReplyReader> reader;
  std::vector<std::uint8_t> reply;
  std::vector<double> values;
  measure::RunRecord record;
};

void Pipeline(benchmark::State& bench) {
  Rig rig(static_cast<int>(bench.range(0)));
  if (!rig.ok) {
    bench.SkipWithError("start-up failed");
    return;
  }
  for (auto _ : bench) benchmark::DoNotOptimize(rig.Place());
  bench.counters["values/s"] = benchmark::Counter(static_cast<double>(bench.iterations()) * rig.n,
                                                  benchmark::Counter::kIsRate);
}

// Peak memory must not grow with the length of a run: the table, the plot buffer and
// the row texts are bounded, the rows go to the file.
int Memory(int n) {
  Rig rig(n);
  if (!rig.ok) {
    std::fprintf(stderr, "start-up failed\n");
    return 1;
  }
  long at10k = 0;
  for (int i = 1; i <= 100000; ++i) {
    if (rig.Place() < 0) {
      std::fprintf(stderr, "reading %d failed\n", i);
      return 1;
    }
    if (i == 10000) at10k = base::PeakRssKb();
  }
  const long at100k = base::PeakRssKb();
  std::printf("values per reading  %d\n", n);
  std::printf("VmHWM at 10000      %ld kB\n", at10k);
  std::printf("VmHWM at 100000     %ld kB\n", at100k);
  std::printf("growth              %ld kB (%.2f%%)\n", at100k - at10k,
              100.0 * static_cast<double>(at100k - at10k) / static_cast<double>(at10k));
  return 0;
}

// Rates are per second of the whole process's processor time: the log writer counts too.
BENCHMARK(Pipeline)->Arg(10)->Arg(300)->Arg(5000)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--memory") == 0)
    return Memory(argc >= 3 ? std::atoi(argv[2]) : 300);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
