// Spectrum lines, timed in processor time of the whole process (helper threads too):
//   Natural/N     all N samples at natural spacing (N/2 lines), as against numpy's rfft
//   Multiples/0|1|2 100 lines at multiples of 50 Hz (0: on the bins) or 49.973 Hz (1: off
//                 them) over a window of about 2 M samples at 100 kHz; 2: the lines of 0
//                 by the recurrence, which the cost model did not choose
//   DirectSum/0|1 the same lines summed as defined: a sine and a cosine per sample
//
//   scope_spectrum_bench [benchmark options]
// With QUENDA_SCOPE_DATA=DIR the natural-spacing samples are read from DIR/N.f32
// (N little-endian floats, as bench/scope/run writes them for numpy too).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <ctime>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "scope/spectrum.h"

namespace {

std::vector<float> Samples(std::int64_t n) {
  std::vector<float> x(static_cast<std::size_t>(n));
  if (const char* dir = std::getenv("QUENDA_SCOPE_DATA")) {
    const std::string path = std::string(dir) + "/" + std::to_string(n) + ".f32";
    std::FILE* f = std::fopen(path.c_str(), "rb");
    const bool ok = f != nullptr && std::fread(x.data(), sizeof(float), x.size(), f) == x.size();
    if (f != nullptr) std::fclose(f);
    if (ok) return x;
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    std::exit(1);
  }
  std::mt19937 gen(1);
  std::normal_distribution<float> dist;
  for (auto& v : x) v = dist(gen);
  return x;
}

void Natural(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  const std::vector<float> x = Samples(n);
  scope::SpectrumRequest r;
  r.fs = 100000;
  r.df = r.fs / static_cast<double>(n);
  scope::Spectrum s;
  // The first spectrum of a length measures its plan (unless the wisdom file holds it);
  // that happens once, outside the timing, and is shown as first_s.
  static std::map<std::int64_t, double> first_seconds;  // the first of this process
  const std::clock_t before = std::clock();
  if (scope::ComputeSpectrum(x, r, &s) != 0) state.SkipWithError("spectrum failed");
  const double first = first_seconds.try_emplace(n, static_cast<double>(std::clock() - before) / CLOCKS_PER_SEC).first->second;
  for (auto _ : state) {
    if (scope::ComputeSpectrum(x, r, &s) != 0) state.SkipWithError("spectrum failed");
    benchmark::DoNotOptimize(s.amplitude.data());
  }
  state.counters["lines"] = static_cast<double>(s.amplitude.size());
  state.counters["first_s"] = first;
}

// A 50 Hz-ish signal with harmonics and noise, 1000 periods at 100 kHz and 100 lines.
struct MultiplesCase {
  std::vector<float> x;
  scope::SpectrumRequest request;
};

MultiplesCase Multiples(bool off_bins) {
  const double fs = 100000, f = off_bins ? 49.973 : 50.0;
  const scope::AnalysisWindow w = scope::ChooseWindow(true, false, fs, f, 1000, 2'100'000);
  MultiplesCase c;
  c.x.resize(2'100'000);
  std::mt19937 gen(2);
  std::normal_distribution<float> noise(0, 0.01f);
  for (std::size_t k = 0; k < c.x.size(); ++k) {
    const double t = 2 * std::numbers::pi * f * static_cast<double>(k) / fs;
    c.x[k] = static_cast<float>(325 * std::sin(t + 0.1) + 10 * std::sin(3 * t) + 3 * std::sin(5 * t + 1)) + noise(gen);
  }
  c.request.fs = fs;
  c.request.zero_cross = true;
  c.request.window_length = w.window_length;
  c.request.df = w.df;
  c.request.fmin = 0;
  c.request.fmax = 100.5 * f;
  return c;
}

void MultiplesFast(benchmark::State& state) {
  MultiplesCase c = Multiples(state.range(0) == 1);
  if (state.range(0) == 2) c.request.method = scope::SpectrumMethod::Recurrence;
  scope::Spectrum s;
  if (scope::ComputeSpectrum(c.x, c.request, &s) != 0) state.SkipWithError("spectrum failed");
  for (auto _ : state) {
    if (scope::ComputeSpectrum(c.x, c.request, &s) != 0) state.SkipWithError("spectrum failed");
    benchmark::DoNotOptimize(s.amplitude.data());
  }
  state.counters["lines"] = static_cast<double>(s.amplitude.size());
  state.counters["window"] = static_cast<double>(s.n);
}

// The defined sum as written, a sine and a cosine per sample and line.
void MultiplesDirect(benchmark::State& state) {
  const MultiplesCase c = Multiples(state.range(0) != 0);
  const scope::SpectrumRequest& r = c.request;
  const std::int64_t a = scope::WindowStart(c.x, true), n = r.window_length;
  const std::int64_t q = scope::StepFactor(r.df, r.fs, n);
  const scope::LineRange lines = scope::SelectLines(true, n, r.fmin, r.fmax, r.df);
  std::vector<double> amplitude(static_cast<std::size_t>(lines.count)), phase(amplitude.size());
  for (auto _ : state) {
    for (std::int64_t j = 0; j < lines.count; ++j) {
      const double i = static_cast<double>(lines.first + j);
      double sc = 0, ss = 0;
      for (std::int64_t k = a; k < a + n; ++k) {
        const double theta = 2 * std::numbers::pi * i * static_cast<double>(q) * static_cast<double>(k) /
                             static_cast<double>(n) / 1000;
        sc += c.x[static_cast<std::size_t>(k)] * std::cos(theta);
        ss += c.x[static_cast<std::size_t>(k)] * std::sin(theta);
      }
      sc /= static_cast<double>(n);
      ss /= static_cast<double>(n);
      amplitude[static_cast<std::size_t>(j)] = std::numbers::sqrt2 * std::sqrt(sc * sc + ss * ss);
      phase[static_cast<std::size_t>(j)] = std::atan2(ss, sc) * 180 / std::numbers::pi;
    }
    benchmark::DoNotOptimize(amplitude.data());
    benchmark::DoNotOptimize(phase.data());
  }
  state.counters["lines"] = static_cast<double>(lines.count);
}

void NaturalSizes(benchmark::internal::Benchmark* b) {
  for (int p = 12; p <= 22; ++p) b->Arg(std::int64_t{1} << p);
  b->Arg(1'000'000)->Arg(1'000'003);
}

BENCHMARK(Natural)->Apply(NaturalSizes)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(MultiplesFast)->Arg(0)->Arg(1)->Arg(2)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(MultiplesDirect)->Arg(0)->Arg(1)->Iterations(1)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
