// The value model: plausible three-phase readings that agree with each other, and
// channel and range checks per model.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "sim/status.h"
#include "sim/value_model.h"

namespace sim {
namespace {

// Evaluates one reading without a range and returns it as a double, whichever kind of word it
// comes in. An unknown mnemonic or a result that is not exactly one word gives NAN, which compares
// false with every bound, so the caller's range checks fail as well.
double One(const ValueModel& m, const char* mnemonic, int channel, double seconds = 12.0) {
  const ValueDef* def = ValueModel::Find(mnemonic);
  EXPECT_NE(def, nullptr) << mnemonic;
  // An ASSERT can leave only a void function, so a helper that returns a value has to leave by
  // hand before the null pointer is dereferenced.
  if (!def) return NAN;
  ValueInputs in;
  in.seconds = seconds;
  std::vector<Word> w;
  EXPECT_EQ(m.Evaluate(*def, channel, std::nullopt, in, w), 0) << mnemonic;
  if (w.size() != 1) return NAN;
  return w[0].kind == WordKind::Integer ? w[0].integer : w[0].real;
}

TEST(Values, PlausibleMainsReadingsOnEveryPhase) {
  struct Case {
    const char* mnemonic;
    double lo, hi;
  };
  // The bounds fit together across rows: 225 V over 5.6 A is about 40 ohms and 235 V over 4.5 A
  // about 52, which is the window given for Z.
  const Case cases[] = {
      {"UTRMS", 225, 235}, {"ITRMS", 4.5, 5.6}, {"FREQ", 49.9, 50.1}, {"PF", 0.75, 0.95},
      {"P", 900, 1150},    {"UCF", 1.3, 1.5},   {"ICF", 1.3, 2.2},    {"UFF", 1.05, 1.2},
      {"HUHD", 1, 5},      {"HIHD", 15, 30},    {"UDC", 0, 0.1},      {"Z", 40, 52},
  };
  const ValueModel m(Model::VARO4);
  for (int ch = 1; ch <= 3; ++ch)
    for (const Case& c : cases) {
      const double v = One(m, c.mnemonic, ch);
      EXPECT_GE(v, c.lo) << c.mnemonic << ch;
      EXPECT_LE(v, c.hi) << c.mnemonic << ch;
    }
}

TEST(Values, ReadingsAgreeWithEachOther) {
  const ValueModel m(Model::VARO8);
  for (int ch : {1, 2, 6}) {
    SCOPED_TRACE(ch);
    const double u = One(m, "UTRMS", ch), i = One(m, "ITRMS", ch);
    const double p = One(m, "P", ch), q = One(m, "Q", ch), s = One(m, "S", ch);
    // The tolerance scales with the reading: for an S of 1000 it is 0.001.
    EXPECT_NEAR(s, u * i, 1e-6 * s);
    EXPECT_GT(s, std::hypot(p, q) * 0.999);  // distortion power makes S larger
    EXPECT_NEAR(One(m, "PF", ch), p / s, 1e-9);
    EXPECT_NEAR(One(m, "UPP", ch), One(m, "UMAX", ch) - One(m, "UMIN", ch), 1e-9);
    // Active power over current squared: 1000 W at 5 A would be 40 ohms.
    EXPECT_NEAR(One(m, "RSER", ch), p / (i * i), 1e-6);
    EXPECT_EQ(One(m, "INCA", ch), 1.0);
  }
  // Phases of a three-phase system are 120 degrees apart.
  EXPECT_NEAR(One(m, "UPHI", 1) - One(m, "UPHI", 2), 120.0, 1e-6);
  // Phase 3 must read 120 above phase 1 and not 240 below it, so a change in how angles are folded
  // shows here.
  EXPECT_NEAR(One(m, "UPHI", 3) - One(m, "UPHI", 1), 120.0, 1e-6);
}

// Channel 5 is the sum channel of this model. All four readings use the default 12 s, which
// matters because readings drift with time.
TEST(Values, SumChannelAddsThePowersOfThePhases) {
  const ValueModel m(Model::VARO4);
  const double sum = One(m, "P", 1) + One(m, "P", 2) + One(m, "P", 3);
  EXPECT_NEAR(One(m, "P", 5), sum, 1e-6 * sum);
}

TEST(Values, ReadingsMoveSlowlyWithTime) {
  const ValueModel m(Model::VARO1);
  EXPECT_NE(One(m, "ITRMS", 1, 0.0), One(m, "ITRMS", 1, 5.0));
  EXPECT_NEAR(One(m, "ITRMS", 1, 0.0), One(m, "ITRMS", 1, 5.0), 0.2);
}

// Each order is reported as an RMS value, so the root of the summed squares is the RMS of the
// whole signal: 230 V and 10 V together give about 230.2 V. The total is read at 0 s to match the
// default inputs of the harmonics call.
TEST(Values, HarmonicsAreTheRmsParts) {
  const ValueModel m(Model::VARO4);
  const ValueDef* h = ValueModel::Find("HUAM");
  ASSERT_NE(h, nullptr);
  std::vector<Word> w;
  ASSERT_EQ(m.Evaluate(*h, 1, Range{0, 99}, {}, w), 0);
  ASSERT_EQ(w.size(), 100u);
  double sum = 0.0;
  for (const Word& x : w) sum += x.real * x.real;
  EXPECT_NEAR(std::sqrt(sum), One(m, "UTRMS", 1, 0.0), 1e-6);
}

// Returns the readings of orders 0 to 99; as the range starts at 0, element n belongs to order n.
// It takes the real member of each word, so it suits real-valued mnemonics only.
std::vector<double> PerOrder(const ValueModel& m, const char* mnemonic, int channel,
                           double seconds) {
  const ValueDef* def = ValueModel::Find(mnemonic);
  EXPECT_NE(def, nullptr) << mnemonic;
  if (!def) return {};
  ValueInputs in;
  in.seconds = seconds;
  std::vector<Word> w;
  EXPECT_EQ(m.Evaluate(*def, channel, Range{0, 99}, in, w), 0) << mnemonic;
  std::vector<double> v;
  for (const Word& x : w) v.push_back(x.real);
  return v;
}

// The class A limits of orders 3 and 5 are 2.30 A and 1.14 A: the usual load stays
// below every class A limit (orders 2 to 40) and the stronger one exceeds exactly those
// two, at any instant of its slow breathing.
TEST(Values, HarmonicCurrentsWithinOrAboveClassA) {
  // The index is the harmonic order. The zeros for orders 0 and 1 only fill the places, as the
  // loop below starts at 2.
  const double class_a[] = {0, 0, 1.08, 2.30, 0.43, 1.14, 0.30, 0.77, 0.23, 0.40, 0.184, 0.33, 0.153, 0.21};
  for (const Emission e : {Emission::WithinClassA, Emission::AboveClassA}) {
    const ValueModel m(Model::VARO4, e);
    for (double seconds : {0.0, 7.5, 15.0, 22.5}) {
      const std::vector<double> i = PerOrder(m, "HIAM", 1, seconds);
      for (int n = 2; n <= 13; ++n) {
        const bool above = e == Emission::AboveClassA && (n == 3 || n == 5);
        EXPECT_EQ(i[n] > class_a[n], above) << "order " << n << " at " << seconds << " s";
        // This also caps the stronger load: its order 3 must lie above 2.30 A and below 3.45 A.
        EXPECT_LT(i[n], 1.5 * class_a[n]) << "order " << n;
      }
    }
  }
  // Initialized so that the comparison after a failed parse still reads a defined value.
  Emission e{};
  EXPECT_TRUE(ParseEmission("above-class-a", &e));
  EXPECT_EQ(e, Emission::AboveClassA);
  EXPECT_FALSE(ParseEmission("class-b", &e));
}

// The waveform readings, summed straight from the reported harmonics at the same 720
// points per period; the channels and instants interleave so that a reading answered
// for another signal shows.
TEST(Values, WaveformReadingsFollowTheHarmonics) {
  const ValueModel m(Model::VARO8);
  struct Case {
    int channel;
    double seconds;
  };
  // Channel 1 at 0 s and channel 2 at 0 s both come back after other signals, so a value kept from
  // the signal in between would not match.
  const Case cases[] = {{1, 0.0}, {2, 0.0}, {1, 7.5}, {5, 7.5}, {1, 0.0}, {3, 21.0}, {2, 0.0}};
  for (const Case& c : cases)
    for (bool current : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "channel " << c.channel << " at " << c.seconds
                                      << (current ? " s, current" : " s, voltage"));
      const std::vector<double> am = PerOrder(m, current ? "HIAM" : "HUAM", c.channel, c.seconds);
      const std::vector<double> ph = PerOrder(m, current ? "HIPH" : "HUPH", c.channel, c.seconds);
      ASSERT_EQ(am.size(), 100u);
      ASSERT_EQ(ph.size(), 100u);
      double max = -1e300, min = 1e300, rectified = 0.0;
      for (int n = 0; n < 720; ++n) {
        const double theta = 2.0 * M_PI * n / 720.0;
        double x = am[0];
        // Order 0 is the constant part and was added as it stands. The others go from RMS to peak
        // by the root of 2 and from degrees to radians: 230 V of order 1 at phase 0 adds about
        // 325.3 V at point 180, where theta is 90 degrees.
        for (int k = 1; k < 100; ++k)
          x += std::sqrt(2.0) * am[k] * std::sin(k * theta + ph[k] * M_PI / 180.0);
        max = std::max(max, x);
        min = std::min(min, x);
        rectified += std::fabs(x) / 720.0;
      }
      // The first index is the bool of the loop, so false picks the voltage names; the second
      // follows the order of the wanted values below.
      const char* const names[2][3] = {{"UMAX", "UMIN", "UREC"}, {"IMAX", "IMIN", "IREC"}};
      const double want[3] = {max, min, rectified};
      for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(One(m, names[current][j], c.channel, c.seconds), want[j],
                    1e-9 * std::fabs(want[j]))
            << names[current][j];
    }
}

TEST(Values, ChannelsAndRangesAreCheckedPerModel) {
  struct Case {
    Model model;
    const char* mnemonic;
    int channel;
    std::optional<Range> range;
    int rc;
  };
  // The pairs sit on either side of a limit, such as channels 14 and 15 on VARO4. Channel 0 is
  // refused for UTRMS but is the one VAR takes. An empty range means that none is given, and a
  // reversed one such as 5 to 4 counts as out of range.
  const Case cases[] = {
      {Model::VARO1, "UTRMS", 1, {}, 0},
      {Model::VARO1, "UTRMS", 2, {}, err::kHeaderSuffix},
      {Model::VARO4, "UTRMS", 14, {}, 0},
      {Model::VARO4, "UTRMS", 15, {}, err::kHeaderSuffix},
      {Model::VARO8, "UTRMS", 17, {}, 0},
      {Model::VARO8, "UTRMS", 0, {}, err::kHeaderSuffix},
      {Model::VARO4, "AIVA", 4, {}, 0},
      {Model::VARO4, "AIVA", 5, {}, err::kHeaderSuffix},
      {Model::VARO4, "VAR", 0, Range{1, 11}, 0},
      {Model::VARO4, "VAR", 1, {}, err::kHeaderSuffix},
      {Model::VARO4, "HUAM", 1, Range{0, 99}, 0},
      {Model::VARO4, "HUAM", 1, Range{1, 100}, err::kDataOutOfRange},
      {Model::VARO4, "HUAM", 1, Range{5, 4}, err::kDataOutOfRange},
      {Model::VARO4, "FLRM", 1, Range{0, 32}, err::kDataOutOfRange},
      {Model::VARO4, "UTRMS", 1, Range{1, 2}, err::kParameterNotAllowed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mnemonic) + std::to_string(c.channel));
    const ValueModel m(c.model);
    std::vector<Word> w;
    EXPECT_EQ(m.Evaluate(*ValueModel::Find(c.mnemonic), c.channel, c.range, {}, w), c.rc);
  }
}

// The kind decides which member of a word holds the value, and a name is no guide to it: COUNT is
// real.
TEST(Values, IntegerResultsAreIntegers) {
  for (const char* name : {"INTR", "DIST", "INCA"})
    EXPECT_EQ(ValueModel::Find(name)->kind, WordKind::Integer) << name;
  for (const char* name : {"UTRMS", "EP", "COUNT", "DIFQ", "FLST"})
    EXPECT_EQ(ValueModel::Find(name)->kind, WordKind::Real) << name;
}

}  // namespace
}  // namespace sim
