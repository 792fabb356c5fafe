/*
 * Runs ComputeSpectrum on made-up signals and checks amplitudes, phases, status codes, progress
 * and cancelling. Tone and Noise supply the samples, AllSamples and Crossing the request, and many
 * tests repeat the same request for each calculation method, since the choice of method must not
 * change the result. Pure tones are compared with values known in advance, random data with a
 * directly computed sum. Two tests also go through do_fft, which takes plain arrays and returns
 * either a line count or a status.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "scope/spectrum.h"
#include "tests/scope/direct_sum.h"

namespace {

using scope::ComputeSpectrum;
using scope::Spectrum;
using scope::SpectrumMethod;
using scope::SpectrumRequest;

constexpr double kPi = std::numbers::pi;

// RMS × √2 × cos(2π × cycles × k / n + phase) for k = 0 … count − 1.
std::vector<float> Tone(std::int64_t count, double cycles, std::int64_t n, double rms, double phase) {
  std::vector<float> x(static_cast<std::size_t>(count));
  for (std::int64_t k = 0; k < count; ++k)
    x[static_cast<std::size_t>(k)] =
        static_cast<float>(rms * std::numbers::sqrt2 * std::cos(2 * kPi * cycles * static_cast<double>(k) / static_cast<double>(n) + phase));
  return x;
}

// The mean of 0.3 gives the line at 0 Hz something to measure, and the spread of 2 makes the sign
// change often, so a rising crossing turns up early. The fixed seed repeats the data from run to
// run.
std::vector<float> Noise(std::size_t count, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<float> dist(0.3f, 2.0f);
  std::vector<float> x(count);
  for (auto& v : x) v = dist(gen);
  return x;
}

// Sets the natural spacing for the whole item, 10000 / 2000 = 5 Hz for example, and leaves the
// window fields at their defaults.
SpectrumRequest AllSamples(double fs, std::size_t n0, SpectrumMethod method = SpectrumMethod::Auto) {
  SpectrumRequest r;
  r.fs = fs;
  r.df = fs / static_cast<double>(n0);
  r.method = method;
  return r;
}

// The zero-crossing window of `window` samples, lines fmin … fmax spaced df.
SpectrumRequest Crossing(double fs, std::int64_t window, double fmin, double fmax, double df,
                         SpectrumMethod method = SpectrumMethod::Auto) {
  // Nothing is checked here, so tests can pass a zero or negative window and unusable rates
  // straight through.
  SpectrumRequest r;
  r.fs = fs;
  r.zero_cross = true;
  r.window_length = window;
  r.fmin = fmin;
  r.fmax = fmax;
  r.df = df;
  r.method = method;
  return r;
}

const char* Name(SpectrumMethod m) {
  return m == SpectrumMethod::Auto ? "auto" : m == SpectrumMethod::Transform ? "transform" : "recurrence";
}

constexpr SpectrumMethod kMethods[] = {SpectrumMethod::Auto, SpectrumMethod::Transform,
                                       SpectrumMethod::Recurrence};

TEST(Spectrum, ToneOnALineGivesItsRmsThereAndNothingElsewhere) {
  struct Case {
    std::int64_t n;
    std::int64_t line;
  };
  for (const Case c : {Case{2000, 7}, Case{13, 3}, Case{997, 100}, Case{4096, 2047}}) {
    const std::vector<float> x = Tone(c.n, static_cast<double>(c.line), c.n, 10.0, 0.4);
    for (const SpectrumMethod method : kMethods) {
      SCOPED_TRACE(std::to_string(c.n) + " samples, " + Name(method));
      Spectrum s;
      ASSERT_EQ(ComputeSpectrum(x, AllSamples(10000, x.size(), method), &s), 0);
      // An odd length rounds down: 13 samples give 6 lines.
      ASSERT_EQ(s.amplitude.size(), static_cast<std::size_t>(c.n / 2));
      for (std::size_t i = 0; i < s.amplitude.size(); ++i) {
        if (i == static_cast<std::size_t>(c.line))
          EXPECT_NEAR(s.amplitude[i], 10.0, 1e-5);
        else
          EXPECT_LT(s.amplitude[i], 1e-5) << "line " << i;
      }
    }
  }
}

TEST(Spectrum, CosineFromTheFirstSampleHasPhaseZeroAndSineNinety) {
  struct Case {
    double phase;     // of the cosine, radians
    double expected;  // degrees
  };
  // The sums measure ψ in A cos(ωk − ψ): a sine, cos(ωk − π/2), gives +90.
  for (const Case c : {Case{0.0, 0.0}, Case{-kPi / 2, 90.0}, Case{kPi / 2, -90.0}, Case{1.0, -180.0 / kPi}}) {
    for (const SpectrumMethod method : kMethods) {
      SCOPED_TRACE(std::to_string(c.phase) + " rad, " + Name(method));
      const std::vector<float> x = Tone(1000, 5, 1000, 3.0, c.phase);
      Spectrum s;
      ASSERT_EQ(ComputeSpectrum(x, AllSamples(1000, x.size(), method), &s), 0);
      EXPECT_NEAR(s.phase[5], c.expected, 1e-4);
    }
  }
}

// A constant has no peak to convert, so the line at 0 Hz is the plain mean without the √2 of the
// other lines. Its sign moves into the phase: −2 gives amplitude 2 and phase 180.
TEST(Spectrum, DcLineIsTheMeansMagnitude) {
  for (const float level : {3.5f, -2.0f}) {
    for (const SpectrumMethod method : kMethods) {
      SCOPED_TRACE(std::to_string(level) + ", " + Name(method));
      const std::vector<float> x(500, level);
      Spectrum s;
      ASSERT_EQ(ComputeSpectrum(x, AllSamples(1000, x.size(), method), &s), 0);
      EXPECT_NEAR(s.amplitude[0], std::fabs(level), 1e-12);
      // +180 and −180 are the same direction, so either is accepted.
      EXPECT_NEAR(std::fabs(s.phase[0]), level > 0 ? 0.0 : 180.0, 1e-9);
      for (std::size_t i = 1; i < s.amplitude.size(); ++i) EXPECT_LT(s.amplitude[i], 1e-12);
    }
  }
}

TEST(Spectrum, LineOnHalfTheSamplingRateIsItsOwnRms) {
  // Lines 2 bins apart reach fs / 2 at line 5 of 20 samples: ±4 alternating has RMS 4.
  // The window starts at the crossing after sample 1.
  std::vector<float> x(21);
  // Sample 1 is negative and sample 2 positive, so the window runs from 1 to 20 and uses the last
  // of the 21 samples.
  for (std::size_t k = 0; k < x.size(); ++k) x[k] = k % 2 == 0 ? 4.0f : -4.0f;
  for (const SpectrumMethod method : kMethods) {
    SCOPED_TRACE(Name(method));
    const SpectrumRequest r = Crossing(20, 20, 0, 100, 2, method);  // two bins per line
    Spectrum s;
    ASSERT_EQ(ComputeSpectrum(x, r, &s), 0);
    ASSERT_EQ(s.step, 2000);
    ASSERT_GE(s.amplitude.size(), 6u);
    // Element 0 belongs to line first_line, so a line number has to be shifted before it can be
    // used as an index.
    EXPECT_NEAR(s.amplitude[5 - s.first_line], 4.0, 1e-12);
  }
}

TEST(Spectrum, TwoThousandSamplesAtTenKilohertzGiveAThousandLinesFiveHertzApart) {
  const std::vector<float> x = Tone(2000, 10, 2000, 1.0, 0.0);  // 50 Hz
  // The result takes two values per line, 1000 amplitudes and 1000 phases, so it is as long as the
  // input.
  float result[2000];
  int count = 2000;
  ASSERT_EQ(scope::do_fft(x.data(), result, &count, 10000, 0, 0, 0, 0, 10000.0 / 2000), 1000);
  EXPECT_EQ(count, 2000);
  EXPECT_NEAR(result[10], 1.0, 1e-6);                // amplitudes first …
  EXPECT_NEAR(result[1000 + 10], 0.0, 1e-4);         // … then the phases
  // The count left by do_fft goes in as the window length here: 2000 samples by 5 Hz give 1000
  // lines from 0 to 4995.
  const std::vector<double> f = scope::LineFrequencies(false, 10000, count, 0, 0, 5);
  ASSERT_EQ(f.size(), 1000u);
  EXPECT_EQ(f[1], 5.0);
  EXPECT_EQ(f[999], 4995.0);
}

TEST(Spectrum, FiftyHertzMultiplesFromTheZeroCrossing) {
  // 50 Hz at 10 kHz with a third harmonic, captured from a quarter period into it.
  std::vector<float> x(2600);
  for (std::size_t k = 0; k < x.size(); ++k) {
    // A 50 Hz period is 200 samples, so the offset of 50 starts the capture on the peak of the
    // fundamental.
    const double t = (static_cast<double>(k) + 50) / 10000;
    x[k] = static_cast<float>(10 * std::numbers::sqrt2 * std::sin(2 * kPi * 50 * t) +
                              std::numbers::sqrt2 * std::cos(2 * kPi * 150 * t + 0.3));
  }
  // Ten periods take 2000 of the 2600 samples, and the remaining 600 leave room to find the
  // crossing where the window begins.
  const scope::AnalysisWindow w = scope::ChooseWindow(true, false, 10000, 50, 10, static_cast<std::int64_t>(x.size()));
  ASSERT_EQ(w.window_length, 2000);
  ASSERT_EQ(w.df, 50.0);
  for (const SpectrumMethod method : kMethods) {
    SCOPED_TRACE(Name(method));
    const SpectrumRequest r = Crossing(10000, w.window_length, 0, 1000, w.df, method);
    Spectrum s;
    ASSERT_EQ(ComputeSpectrum(x, r, &s), 0);
    EXPECT_GT(s.start, 0);
    // The upper bound is strict and one spacing below fmax: f < 950 leaves 0 … 900, which is 19
    // lines. Index and harmonic number agree because the first line is 0.
    ASSERT_EQ(s.amplitude.size(), 19u);
    EXPECT_NEAR(s.amplitude[1], 10.0, 1e-4);
    EXPECT_NEAR(s.amplitude[3], 1.0, 1e-4);
    EXPECT_LT(s.amplitude[2], 1e-4);
    // Phases refer to the item's first sample, not to the window's.
    EXPECT_NEAR(s.phase[1], 90.0 - 360.0 * 50 * 50 / 10000, 1e-3);
    // The shift of 50 samples is 270° at 150 Hz and 0.3 rad is 17.19°, so ψ is −287.19°, which is
    // reported a full turn higher as 72.81°.
    EXPECT_NEAR(s.phase[3], 360 - (0.3 + 2 * kPi * 150 * 50 / 10000) * 180 / kPi, 1e-3);
  }
  const std::vector<double> f = scope::LineFrequencies(true, 10000, 2000, 0, 1000, 50);
  ASSERT_EQ(f.size(), 19u);
  EXPECT_EQ(f.front(), 0.0);
  EXPECT_EQ(f.back(), 900.0);
}

// An empty result is a success with status 0, not an error. Equal bounds leave no line between
// them, and a window of one sample has 1 / 2 = 0 lines.
TEST(Spectrum, EmptyWhenTheBoundsMeetOrTheWindowIsEmpty) {
  const std::vector<float> x = Noise(3000, 1);
  struct Case {
    std::int64_t window;
    double fmin, fmax;
  };
  for (const Case c : {Case{2000, 300, 300}, Case{0, 0, 1000}, Case{1, 0, 1000}}) {
    SCOPED_TRACE(c.window);
    // A window of 0 gets spacing 0, which is refused for a window of 100 in a later test, so an
    // empty window has to be accepted in spite of its spacing.
    const double df = c.window > 0 ? 10000.0 / static_cast<double>(c.window) : 0.0;
    const SpectrumRequest r = Crossing(10000, c.window, c.fmin, c.fmax, df);
    Spectrum s;
    EXPECT_EQ(ComputeSpectrum(x, r, &s), 0);
    EXPECT_TRUE(s.amplitude.empty());
    EXPECT_TRUE(s.phase.empty());
  }
}

TEST(Spectrum, WindowRunningPastTheItemIsRefusedWithoutReadingBeyond) {
  // The first rising crossing is at 700: 2400 samples from there need 3100 of the 3000.
  std::vector<float> x(3000, 1.0f);
  for (std::size_t k = 0; k <= 700; ++k) x[k] = -1.0f;
  SpectrumRequest r = Crossing(10000, 2400, 0, 5000, 50);
  Spectrum s;
  // Leftover values from an earlier result must be gone after a refusal, so some are planted
  // first.
  s.amplitude.assign(3, 1.0);
  EXPECT_EQ(ComputeSpectrum(x, r, &s), scope::kSpectrumWindowPastData);
  EXPECT_TRUE(s.amplitude.empty());
  // From sample 700 there are 2300 samples left, so 2299 fits.
  r.window_length = 2299;
  EXPECT_EQ(ComputeSpectrum(x, r, &s), 0);
  EXPECT_EQ(s.start, 700);

  float result[3000];
  int count = 3000;
  EXPECT_EQ(scope::do_fft(x.data(), result, &count, 10000, 1, 2400, 0, 5000, 50), scope::kSpectrumWindowPastData);
  // After a refusal the caller's count still holds the item's length.
  EXPECT_EQ(count, 3000);
}

TEST(Spectrum, UnusableRatesAndSpacingsAreRefused) {
  const std::vector<float> x = Noise(200, 2);
  struct Case {
    double fs, df;
    std::int64_t window;
  };
  // With 100 samples at 100 Hz a spacing of 1 Hz is natural, so each row spoils just one of the
  // three values.
  for (const Case c : {Case{0, 1, 100}, Case{-5, 1, 100}, Case{NAN, 1, 100}, Case{100, 0, 100},
                       Case{100, -1, 100}, Case{100, INFINITY, 100}, Case{100, 1, -1}}) {
    const SpectrumRequest r = Crossing(c.fs, c.window, 0, 50, c.df);
    Spectrum s;
    EXPECT_EQ(ComputeSpectrum(x, r, &s), scope::kSpectrumBadArgument) << c.fs << " " << c.df << " " << c.window;
  }
}

// Every switch combination on random data: all samples or the zero-crossing window,
// natural spacing or lines at a signal frequency on and off the bins, each method.
TEST(Spectrum, FastEqualsTheDirectSumForEverySwitchCombination) {
  struct Case {
    const char* name;
    std::size_t n0;
    bool zero_cross;
    std::int64_t window;
    double df;  // 0: natural spacing
    double fmin, fmax;
  };
  // Prime and odd lengths stand beside 1024, and the spacings lie on and off the bins: 50 Hz is 6
  // bins of a 1200-sample window. In the last row lines of 700 Hz run on beyond 5000 Hz, where the
  // sums still have to match.
  const Case cases[] = {
      {"all samples", 1024, false, 0, 0, 0, 0},
      {"all samples, prime", 1009, false, 0, 0, 0, 0},
      {"all samples, odd", 1215, false, 0, 0, 0, 0},
      {"crossing, natural", 1500, true, 1200, 0, 0, 5000},
      {"crossing, natural, prime", 1500, true, 1193, 0, 100, 2000},
      {"crossing, on bins", 1500, true, 1200, 50, 0, 5000},
      {"crossing, off bins", 1500, true, 1201, 49.97f, 0, 5000},
      {"crossing, off bins, prime", 1500, true, 1193, 51.3f, 200, 4000},
      {"crossing, past fs / 2", 800, true, 600, 700, 0, 30000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> x = Noise(c.n0, 7);
    SpectrumRequest r;
    r.fs = 10000;
    r.zero_cross = c.zero_cross;
    r.window_length = c.window;
    // The natural spacing depends on the samples analysed: the window with crossing, the whole
    // item without.
    const double n = static_cast<double>(c.zero_cross ? static_cast<std::size_t>(c.window) : c.n0);
    r.df = c.df > 0 ? c.df : r.fs / n;
    r.fmin = c.fmin;
    r.fmax = c.fmax;
    const auto ref = scope_test::DirectSpectrum(x, r);
    // An empty reference would let the comparisons below pass without testing anything.
    ASSERT_FALSE(ref.empty());
    for (const SpectrumMethod method : kMethods) {
      SCOPED_TRACE(Name(method));
      r.method = method;
      Spectrum s;
      ASSERT_EQ(ComputeSpectrum(x, r, &s), 0);
      ASSERT_EQ(s.amplitude.size(), ref.size());
      // The bound follows the largest amplitude of the whole spectrum, so a weak line is not held
      // to a relative error of its own.
      EXPECT_LE(scope_test::LargestPhasorError(s, ref), 1e-9 * scope_test::LargestAmplitude(ref));
    }
  }
}

TEST(Spectrum, LongWindowSharedAcrossThreadsEqualsTheDirectSumAndDoesNotDependOnThreads) {
  // A prime window of a million samples and lines off the bins: the recurrence over
  // several segments, threads or not.
  const std::vector<float> x = Noise(1'000'100, 11);
  SpectrumRequest r = Crossing(10000, 1'000'003, 0, 300, 49.97);
  r.method = SpectrumMethod::Recurrence;
  Spectrum one, many;
  r.threads = 1;
  ASSERT_EQ(ComputeSpectrum(x, r, &one), 0);
  r.threads = 5;
  ASSERT_EQ(ComputeSpectrum(x, r, &many), 0);
  // Exact equality, with no tolerance: floating-point sums depend on their order, so the split
  // into segments and the order of adding them up must not follow the thread count.
  EXPECT_EQ(one.amplitude, many.amplitude);
  EXPECT_EQ(one.phase, many.phase);
  const auto ref = scope_test::DirectSpectrum(x, r);
  ASSERT_EQ(ref.size(), 6u);
  EXPECT_LE(scope_test::LargestPhasorError(many, ref), 1e-9 * scope_test::LargestAmplitude(ref));
}

TEST(Spectrum, ProgressCountsTheLinesComputedEvenWhenTheOldCountIsZero) {
  // trunc((fmax − fmin) / df) = trunc(45 / 50) = 0, yet line 0 lies inside.
  const std::vector<float> x = Noise(2100, 3);
  for (const SpectrumMethod method : kMethods) {
    SCOPED_TRACE(Name(method));
    SpectrumRequest r = Crossing(10000, 2000, 10, 55, 50);
    r.method = method;
    std::vector<std::pair<std::int64_t, std::int64_t>> calls;
    r.progress = [&](std::int64_t done, std::int64_t expected) {
      calls.emplace_back(done, expected);
      return true;
    };
    Spectrum s;
    ASSERT_EQ(ComputeSpectrum(x, r, &s), 0);
    ASSERT_EQ(s.amplitude.size(), 1u);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), std::make_pair(std::int64_t{1}, std::int64_t{1}));
    // One line is expected, so the percentage can only be 0 or 100.
    for (const auto& [done, expected] : calls) EXPECT_EQ(scope::ProgressPercent(done, expected), done * 100);
  }
}

TEST(Spectrum, ProgressRisesToTheEndOverLongRuns) {
  const std::vector<float> x = Noise(400'100, 4);
  // With helper threads the share of the work the reporting thread sees depends on the
  // scheduler, so only one thread must show steps on the way; every count rises to the end.
  for (const int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    SpectrumRequest r = Crossing(10000, 400'000, 0, 2000, 49.97);
    r.threads = threads;
    std::vector<std::int64_t> done_seen;
    r.progress = [&](std::int64_t done, std::int64_t expected) {
      EXPECT_EQ(expected, 40);
      done_seen.push_back(done);
      return true;
    };
    Spectrum s;
    ASSERT_EQ(ComputeSpectrum(x, r, &s), 0);
    if (threads == 1) {
      EXPECT_GE(done_seen.size(), 2u);
    }
    ASSERT_FALSE(done_seen.empty());
    // Sorted order permits equal neighbours, so a count may be reported twice but must not fall.
    EXPECT_TRUE(std::is_sorted(done_seen.begin(), done_seen.end()));
    EXPECT_EQ(done_seen.back(), 40);
  }
}

TEST(Spectrum, StopsWhenTheCallbackSaysSoOrTheFlagIsSet) {
  const std::vector<float> x = Noise(400'100, 5);
  for (const SpectrumMethod method : kMethods) {
    SCOPED_TRACE(Name(method));
    // A bin is 10000 / 400000 = 0.025 Hz wide. 50 Hz is 2000 bins exactly and 49.97 Hz is 1998.8,
    // so the transform is stopped with lines on the bins and the other two methods with lines off
    // them.
    SpectrumRequest r = Crossing(10000, 400'000, 0, 2000, method == SpectrumMethod::Transform ? 50 : 49.97);
    r.threads = 4;
    r.method = method;
    int calls = 0;
    r.progress = [&](std::int64_t, std::int64_t) {
      ++calls;
      return false;
    };
    Spectrum s;
    EXPECT_EQ(ComputeSpectrum(x, r, &s), scope::kSpectrumCancelled);
    // After the first refusal no further call may come, even with four threads at work.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(s.amplitude.empty());

    std::atomic<bool> cancel{true};
    // Without the callback only the flag can stop the run. It is set before the start, so no line
    // has to be finished first.
    r.progress = {};
    r.cancel = &cancel;
    EXPECT_EQ(ComputeSpectrum(x, r, &s), scope::kSpectrumCancelled);
  }
}

TEST(Spectrum, FlagSetByAnotherThreadStopsTheWorkers) {
  const std::vector<float> x = Noise(1'000'100, 6);
  SpectrumRequest r = Crossing(10000, 1'000'000, 0, 5000, 49.973);  // off the bins, so the recurrence runs
  r.threads = 4;
  std::atomic<bool> cancel{false};
  r.cancel = &cancel;
  // The flag is raised from a thread of its own once the first lines are done.
  int calls = 0;
  r.progress = [&](std::int64_t, std::int64_t) {
    // Joining inside the callback guarantees that the flag is set before the calculation goes on,
    // so the outcome does not hang on timing. The callback itself returns true and the flag alone
    // must cancel. The counter is a plain int, which relies on calls coming one at a time.
    if (++calls == 1) std::thread([&] { cancel.store(true); }).join();
    return true;
  };
  Spectrum s;
  EXPECT_EQ(ComputeSpectrum(x, r, &s), scope::kSpectrumCancelled);
  EXPECT_GE(calls, 1);
}

}  // namespace
