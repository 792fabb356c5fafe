/*
 * Checks the arithmetic behind a spectrum on plain numbers: which samples form the window, how far
 * apart the lines lie, which lines are kept, and what progress and phase are reported. Tables of
 * inputs carry worked-out results; line selection is instead judged by a plain loop over the
 * indices, and phase also by std::atan2. The tests share no state, so they can run alone or in any
 * order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "scope/phase.h"
#include "scope/spectrum.h"
#include "scope/view.h"

namespace {

// The natural spacing is fs / n, the width of one bin, so its factor 1000 × df × n / fs is 1000 by
// definition. Rounding may push the quotient just below the whole for some pairs only, hence the
// sweep over 5000 lengths at five rates, one of which (1.0 / 3) binary cannot hold exactly.
TEST(StepFactor, NaturalSpacingIsExactlyAThousandForEveryLength) {
  // The single-precision form trunc(1000 × df / r) loses one here.
  const float r = static_cast<float>(10000.0 / 13);
  // Proves that the trap exists: the float nearest to 769.2307… lies slightly above it, so the
  // quotient falls just under 1000 and the cast cuts it to 999.
  ASSERT_EQ(static_cast<int>(1000 * (10000.0 / 13) / r), 999);
  for (const double fs : {10000.0, 8192.0, 44100.0, 100000.0, 1.0 / 3}) {
    for (std::int64_t n = 1; n <= 5000; ++n) {
      const double df = fs / static_cast<double>(n);
      ASSERT_EQ(scope::StepFactor(df, fs, n), 1000) << fs << " Hz, " << n;
      // The view's spacing may be held as a float.
      ASSERT_EQ(scope::StepFactor(static_cast<float>(df), fs, n), 1000) << fs << " Hz, " << n << " (float)";
    }
  }
}

// The factor is 1000 × df × n / fs cut to a whole number: 50 Hz over bins of 10000 / 2000 = 5 Hz
// gives 10000. Whatever absorbs float rounding must not lift values that are truly short, such as
// 9998.997. A result of 0 is still a factor; -1 marks input that has none: a spacing that is zero,
// negative or NaN, a rate of 0 or a length of 0.
TEST(StepFactor, OtherSpacingsAreTheirThousandthsTruncated) {
  struct Case {
    double df, fs;
    std::int64_t n;
    std::int64_t q;
  };
  const Case cases[] = {
      {50, 10000, 2000, 10000},       // 50 Hz multiples: 10 bins per line
      {50.0f, 10000, 2800, 14000},
      {1.2345, 1000, 1000, 1234},     // 1234.5 thousandths
      {49.97f, 10000, 2001, 9998},    // 9998.997…
      {60, 10000, 1000, 6000},
      {49.973, 100000, 2001080, 999999},  // 999999.71…: a window of 1000 periods, just short
      // 20 periods of 14.34 Hz: 19999.998 thousandths, nearer the whole than 1e-7 of it
      // but farther than float rounding moves it.
      {14.34, 10000, 13947, 19999},
      {0.001, 10000, 10, 0},          // below a thousandth of the resolution
      {-1, 10000, 10, -1},
      {0, 10000, 10, -1},
      {NAN, 10000, 10, -1},
      {1, 0, 10, -1},
      {1, 10000, 0, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(scope::StepFactor(c.df, c.fs, c.n), c.q) << c.df << " " << c.fs << " " << c.n;
}

TEST(SelectLines, AllLinesWithoutCrossingAndTheStrictBoundsWithIt) {
  struct Case {
    bool zero_cross;
    std::int64_t n;
    double fmin, fmax, df;
  };
  const Case cases[] = {
      {false, 2000, 0, 0, 5},      {false, 13, 100, 200, 1},     {false, 1, 0, 0, 1},
      {true, 2000, 0, 1000, 50},   {true, 2000, 0, 1050, 50},    {true, 2000, 50, 1000, 50},
      {true, 2000, 300, 300, 50},  {true, 2000, 10, 55, 50},     {true, 2000, 1000, 0, 50},
      {true, 2000, -500, 1e9, 50}, {true, 2000, 0, 1e300, 1e-3}, {true, 2000, 0.3, 0.9, 0.1},
      {true, 7, 0, 100, 1},        {true, 2000, NAN, 100, 5},    {true, 2000, 0, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " " + std::to_string(c.fmin) + " " + std::to_string(c.fmax) + " " +
                 std::to_string(c.df));
    // Each index tried against the rule as written.
    std::int64_t first = -1, count = 0;
    for (std::int64_t i = 0; i < c.n / 2; ++i) {
      const double f = static_cast<double>(i) * c.df;
      // A comparison with NaN is false, and with a spacing of 0 the test becomes 0 < 0, so both of
      // those rows expect no lines.
      if (!c.zero_cross || (c.fmin - c.df < f && f < c.fmax - c.df)) {
        if (first < 0) first = i;
        ++count;
      }
    }
    const scope::LineRange got = scope::SelectLines(c.zero_cross, c.n, c.fmin, c.fmax, c.df);
    EXPECT_EQ(got.count, count);
    // An empty selection has no first line to compare; the -1 is only this loop's own marker.
    if (count > 0) {
      EXPECT_EQ(got.first, first);
    }
  }
}

// Without crossing the spacing is 10000 / 8 = 1250 and the given 0 is not used. With it, 60 to 260
// at 50 means 10 < f < 210: 50 is in although below fmin, and 250 is out although below fmax.
TEST(LineFrequencies, BinsWithoutCrossingAndMultiplesOfTheSpacingWithIt) {
  EXPECT_EQ(scope::LineFrequencies(false, 10000, 8, 0, 0, 0), (std::vector<double>{0, 1250, 2500, 3750}));
  EXPECT_EQ(scope::LineFrequencies(true, 10000, 2000, 60, 260, 50), (std::vector<double>{50, 100, 150, 200}));
  EXPECT_TRUE(scope::LineFrequencies(true, 10000, 2000, 300, 300, 50).empty());
}

// A period takes fs / f samples, 200 for 50 Hz at 10000. A request that fits is kept, even when it
// fits exactly (15 in 3000). One that does not is cut to one less than the whole periods present:
// 20 asked, 15 present, 14 taken, 2800 samples. By the same rule 350 samples leave 1 - 1 = 0
// periods, and no samples give 0, not -1.
TEST(ChooseWindow, LengthPeriodsAndSpacing) {
  struct Case {
    const char* name;
    bool zero_cross, natural;
    double fs, f;
    int periods;
    std::int64_t n0;
    int status;
    std::int64_t window;
    int periods_after;
    bool adjusted;
    double df;
  };
  // The spacing is f for multiples and fs / window otherwise, or 0 where that window is empty. "no
  // periods" keeps 50 because multiples do not depend on the window. A frequency that is not above
  // zero sets the status and leaves the requested periods unadjusted.
  const Case cases[] = {
      {"all samples", false, false, 10000, 50, 10, 2000, 0, 2000, 10, false, 5},
      {"all samples, none", false, true, 10000, 50, 10, 0, 0, 0, 10, false, 0},
      {"multiples", true, false, 10000, 50, 10, 3000, 0, 2000, 10, false, 50},
      {"natural", true, true, 10000, 50, 10, 3000, 0, 2000, 10, false, 5},
      {"adjusted", true, false, 10000, 50, 20, 3000, 0, 2800, 14, true, 50},
      {"adjusted, natural", true, true, 10000, 50, 20, 3000, 0, 2800, 14, true, 10000.0 / 2800},
      {"exact fit", true, false, 10000, 50, 15, 3000, 0, 3000, 15, false, 50},
      {"under two periods", true, true, 10000, 50, 10, 350, 0, 0, 0, true, 0},
      {"no samples", true, true, 10000, 50, 10, 0, 0, 0, 0, true, 0},
      {"60 Hz", true, false, 10000, 60, 3, 1000, 0, 500, 3, false, 60},
      {"no periods", true, false, 10000, 50, 0, 3000, 0, 0, 0, false, 50},
      {"frequency 0", true, false, 10000, 0, 10, 3000, scope::kSpectrumNoSignalFrequency, 0, 10, false, 0},
      {"frequency < 0", true, true, 10000, -50, 10, 3000, scope::kSpectrumNoSignalFrequency, 0, 10, false, 0},
      {"frequency NaN", true, true, 10000, NAN, 10, 3000, scope::kSpectrumNoSignalFrequency, 0, 10, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const scope::AnalysisWindow w = scope::ChooseWindow(c.zero_cross, c.natural, c.fs, c.f, c.periods, c.n0);
    EXPECT_EQ(w.status, c.status);
    EXPECT_EQ(w.window_length, c.window);
    EXPECT_EQ(w.periods, c.periods_after);
    EXPECT_EQ(w.periods_adjusted, c.adjusted);
    EXPECT_DOUBLE_EQ(w.df, c.df);
  }
}

// The result is the index of the negative sample before the crossing, not of the positive one
// after it. The pair must be adjacent: -1, 0, 1 is passed over, and the next pair starts at index
// 3.
TEST(WindowStart, FirstStrictlyRisingCrossingOrTheFirstSample) {
  struct Case {
    std::vector<float> x;
    bool zero_cross;
    std::int64_t a;
  };
  const Case cases[] = {
      {{1, -1, 2, -3, 4}, true, 1},
      {{-1, 0, 1, -1, 1}, true, 3},  // through zero is no strict crossing
      {{1, 2, 3}, true, 0},
      {{-1, 1}, true, 0},
      {{-1}, true, 0},
      {{}, true, 0},
      {{1, -1, 2}, false, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(scope::WindowStart(c.x, c.zero_cross), c.a) << c.x.size();
}

// Percentages are cut, not rounded: 13 of 40 is 32.5 and gives 32. With nothing expected the work
// counts as finished, which avoids a division by zero. The last row needs counts beyond 32 bits.
TEST(ProgressPercent, ClampedAndSafeWithNothingExpected) {
  struct Case {
    std::int64_t done, expected;
    int percent;
  };
  for (const Case c : {Case{0, 40, 0}, Case{13, 40, 32}, Case{40, 40, 100}, Case{5, 0, 100}, Case{50, 40, 100},
                       Case{3'000'000'000, 4'000'000'000, 75}})
    EXPECT_EQ(scope::ProgressPercent(c.done, c.expected), c.percent) << c.done << "/" << c.expected;
}

}  // namespace

namespace {

// Mantissa and exponent are drawn separately so that the sizes of y and x differ by many powers of
// two, which also tries angles very close to the axes. The fixed seed repeats the same draws on
// each run.
TEST(PhaseDegrees, AgreesWithTheLibrarysAtan2Everywhere) {
  std::mt19937_64 gen(9);
  std::uniform_real_distribution<double> mantissa(-1, 1);
  std::uniform_int_distribution<int> exponent(-30, 30);
  double worst = 0;
  for (int i = 0; i < 1'000'000; ++i) {
    const double y = std::ldexp(mantissa(gen), exponent(gen)), x = std::ldexp(mantissa(gen), exponent(gen));
    worst = std::max(worst, std::fabs(scope::PhaseDegrees(y, x) - std::atan2(y, x) * 180 / std::numbers::pi));
  }
  EXPECT_LT(worst, 1e-13);  // degrees: a few units in the last place of 180
  struct Case {
    double y, x, degrees;
  };
  // These rows lie on the axes and at known angles, which random draws hardly hit. On the negative
  // x axis the sign of a zero y chooses between 180 and -180.
  const Case cases[] = {{0.0, 1.0, 0.0},   {1.0, 0.0, 90.0},   {0.0, -1.0, 180.0}, {-0.0, -1.0, -180.0},
                        {-1.0, 0.0, -90.0}, {1.0, 1.0, 45.0},   {-1.0, -1.0, -135.0}, {0.0, 0.0, 0.0},
                        {0.0, -0.0, 180.0}, {-0.0, 0.0, -0.0}, {1.0, std::sqrt(3.0), 30.0}};
  for (const Case& c : cases) EXPECT_NEAR(scope::PhaseDegrees(c.y, c.x), c.degrees, 1e-13) << c.y << " " << c.x;
}

}  // namespace

namespace {

// Lines of no weight draw no phase; every other line its own, whatever its sign.
TEST(DrawnPhases, OnlyLinesOfWeightShowTheirPhase) {
  // Beside 230 an amplitude of 5 keeps its phase and 2 does not; -5 counts by its size, and NaN
  // draws 0. Suppressed lines stay in the result as 0, so it remains aligned with the amplitudes.
  const std::vector<double> amplitude = {230, 5, 2, 0, -5, std::nan("")};
  const std::vector<double> phase = {10, -170, 179.9, -90, 45, 30};
  EXPECT_EQ(scope::DrawnPhases(amplitude, phase, 6), (std::vector<double>{10, -170, 0, 0, 45, 0}));
  // The third argument sets how many lines come back, here the first two of six.
  EXPECT_EQ(scope::DrawnPhases(amplitude, phase, 2), (std::vector<double>{10, -170}));
  EXPECT_EQ(scope::DrawnPhases({0, 0}, {5, 6}, 2), (std::vector<double>{0, 0}));
}

}  // namespace
