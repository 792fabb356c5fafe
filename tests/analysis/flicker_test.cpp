// Flicker figures against sequences worked out by hand.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/flicker.h"

namespace analysis {
namespace {

std::vector<double> Repeat(std::vector<std::pair<int, double>> runs) {
  std::vector<double> v;
  for (auto [n, u] : runs) v.insert(v.end(), static_cast<std::size_t>(n), u);
  return v;
}

TEST(LongTermSeverity, IsTheCubeMean) {
  EXPECT_NEAR(LongTermSeverity(Repeat({{12, 0.5}})), 0.5, 1e-12);
  // cbrt(1 / 12)
  EXPECT_NEAR(LongTermSeverity(Repeat({{1, 1.0}, {11, 0.0}})), 0.436790, 1e-6);
  // cbrt((6 x 0.512 + 6 x 0.064) / 12) = cbrt(0.288)
  EXPECT_NEAR(LongTermSeverity(Repeat({{6, 0.8}, {6, 0.4}})), 0.660385, 1e-6);
  EXPECT_EQ(LongTermSeverity({}), 0.0);
}

TEST(JudgeFlicker, PltFromTwelveObservationsAgainstItsLimit) {
  FlickerFigures f;
  f.pst = Repeat({{6, 0.8}, {6, 0.4}});
  JudgeFlicker(f);
  EXPECT_EQ(f.plt_of, 12);
  EXPECT_NEAR(f.pst_max, 0.8, 1e-12);
  EXPECT_TRUE(f.pst_ok);
  EXPECT_FALSE(f.plt_ok);  // 0.660 > 0.65
  EXPECT_FALSE(f.pass);

  FlickerFigures few;
  few.pst = {1.2};
  JudgeFlicker(few);
  EXPECT_FALSE(few.pst_ok);
  EXPECT_TRUE(few.plt_ok);  // not judged from one observation
  EXPECT_EQ(few.notes.size(), 1u);
}

TEST(VoltageChanges, StepBetweenSteadyStatesWithADipBetween) {
  // 230 V steady, three half-waves at 220 V, then steady at 225.4 V (steady = 5 values
  // within 0.46 V here). dc = 4.6 / 230 = 2 %; dmax = 10 / 230 = 4.348 %; the dip stays
  // above 3.3 % for 3 x 10 ms.
  ChangeRules r;
  r.steady_count = 5;
  const VoltageChanges c = VoltageChangesOf(Repeat({{5, 230}, {3, 220}, {5, 225.4}}), r);
  EXPECT_EQ(c.steady_states, 2);
  EXPECT_EQ(c.changes, 1);
  EXPECT_NEAR(c.dc, 2.0, 1e-9);
  EXPECT_NEAR(c.dmax, 4.347826, 1e-6);
  EXPECT_NEAR(c.tmax, 30.0, 1e-9);
}

TEST(VoltageChanges, TmaxCountsTheLongestStretchAboveTheLimit) {
  // One second steady at 230 V, 600 ms at 222 V (d = 3.478 %), back to 230 V: no steady
  // step, dmax 3.478 %, Tmax 600 ms.
  ChangeRules r;
  r.steady_count = 100;
  FlickerFigures f;
  f.changes = VoltageChangesOf(Repeat({{100, 230}, {60, 222}, {100, 230}}), r);
  EXPECT_NEAR(f.changes.dc, 0.0, 1e-12);
  EXPECT_NEAR(f.changes.dmax, 3.478261, 1e-6);
  EXPECT_NEAR(f.changes.tmax, 600.0, 1e-9);
  JudgeFlicker(f);
  EXPECT_TRUE(f.dc_ok);
  EXPECT_TRUE(f.dmax_ok);
  EXPECT_FALSE(f.tmax_ok);
  EXPECT_FALSE(f.pass);
}

TEST(VoltageChanges, ASteadySupplyHasNone) {
  ChangeRules r;
  const VoltageChanges c = VoltageChangesOf(Repeat({{320, 230.1}}), r);
  EXPECT_EQ(c.steady_states, 1);
  EXPECT_EQ(c.changes, 0);
  EXPECT_EQ(c.dmax, 0.0);
  EXPECT_EQ(c.tmax, 0.0);
}

TEST(VoltageChanges, WithoutASteadyStateMeasuresFromTheFirstValue) {
  // 60 Hz: a half period is 8.33 ms; 230, 220, 228 never steady: d = 10/230 and 2/230.
  ChangeRules r;
  r.half_period = 1.0 / 120.0;
  const VoltageChanges c = VoltageChangesOf(std::vector<double>{230, 220, 228}, r);
  EXPECT_EQ(c.steady_states, 0);
  EXPECT_NEAR(c.dmax, 4.347826, 1e-6);
  EXPECT_NEAR(c.tmax, 1000.0 / 120.0, 1e-9);
}

}  // namespace
}  // namespace analysis
