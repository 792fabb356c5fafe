// The text of one logged value: a fixed array of the values a power analyzer's replies
// carry (float readings widened to double, and means of them); prints ns per value.
//
//   measure_value_text_bench [benchmark options]

#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <vector>

#include "config/value_text.h"

namespace {

std::vector<double> TypicalValues() {
  std::mt19937 rng(20261218);
  std::uniform_real_distribution<float> volts(-330.0f, 330.0f);
  std::uniform_real_distribution<float> amps(-20.0f, 20.0f);
  std::uniform_real_distribution<float> small(-1e-3f, 1e-3f);
  std::vector<double> v;
  for (int i = 0; i < 1024; ++i) {
    v.push_back(volts(rng));                                              // a volt reading
    v.push_back(amps(rng));                                               // an amp reading
    v.push_back(static_cast<double>(volts(rng)) * amps(rng));             // watts
    v.push_back((static_cast<double>(volts(rng)) + volts(rng) + volts(rng)) / 3);  // a mean
    v.push_back(small(rng));                                              // an offset
    v.push_back(i % 64 == 0 ? 0.0 : 50.0f + small(rng));                  // a frequency
  }
  return v;
}

void FormatTypicalValues(benchmark::State& state) {
  const std::vector<double> values = TypicalValues();
  char text[config::kValueTextSize];
  for (auto _ : state) {
    for (double v : values) {
      benchmark::DoNotOptimize(config::FormatValue(v, text));
      benchmark::ClobberMemory();
    }
  }
  const auto n = static_cast<double>(state.iterations() * values.size());
  state.counters["ns_per_value"] = benchmark::Counter(
      n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["values_per_s"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
}
BENCHMARK(FormatTypicalValues);

}  // namespace

BENCHMARK_MAIN();
