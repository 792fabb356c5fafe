// Limits and verdicts computed by hand from the standard's tables.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/harmonic_check.h"

namespace analysis {
namespace {

struct LimitCase {
  const char* name;
  HarmonicClass cls;
  int order;
  LimitBasis basis;
  double amperes;  // < 0: no limit
};
// GoogleTest finds this overload through the argument's namespace and prints the case name on a
// failure instead of the struct's raw bytes.
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class Limit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(Limit, IsTheTableValue) {
  const LimitCase& c = GetParam();
  const std::optional<double> got = HarmonicLimit(c.cls, c.order, c.basis);
  // A negative value stands for "no limit", so these cases demand an empty optional, not a limit
  // of zero.
  if (c.amperes < 0) {
    EXPECT_FALSE(got.has_value());
  } else {
    // ASSERT ends the test here when there is no limit, so the next line never dereferences an
    // empty optional.
    ASSERT_TRUE(got.has_value());
    // Repeating decimals in the table are written to ten places, for example 2.25 / 39 =
    // 0.0576923077, which this tolerance still accepts.
    EXPECT_NEAR(*got, c.amperes, 1e-9);
  }
}

const LimitBasis kNone{};
const LimitBasis kLamp{0.5, 0.9, 60.0};   // 0.5 A fundamental, lambda 0.9
// The three class D bases differ only in the last number, the power in W that the limits per watt
// are multiplied by.
const LimitBasis kPc100{0.0, 1.0, 100.0};
const LimitBasis kPc600{0.0, 1.0, 600.0};
const LimitBasis kPc700{0.0, 1.0, 700.0};

// Class B is 1.5 times class A: 1.5 x 2.30 = 3.45 A. Class C scales with the fundamental: order 3
// gets 0.30 x 0.9 x 0.5 A = 0.135 A. Class D scales with power until class A caps it: order 3 gets
// 3.4 mA/W, so 0.34 A at 100 W, but 2.38 A at 700 W is cut to 2.30 A. The names become part of the
// test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Tables, Limit,
    ::testing::Values(
        LimitCase{"A_order2", HarmonicClass::A, 2, kNone, 1.08},
        LimitCase{"A_order3", HarmonicClass::A, 3, kNone, 2.30},
        LimitCase{"A_order13", HarmonicClass::A, 13, kNone, 0.21},
        LimitCase{"A_order8_is_0_23", HarmonicClass::A, 8, kNone, 0.23},
        LimitCase{"A_order15_is_0_15", HarmonicClass::A, 15, kNone, 0.15},
        LimitCase{"A_order21", HarmonicClass::A, 21, kNone, 2.25 / 21},
        LimitCase{"A_order39", HarmonicClass::A, 39, kNone, 0.0576923077},
        LimitCase{"A_order40", HarmonicClass::A, 40, kNone, 0.046},
        LimitCase{"A_fundamental_has_none", HarmonicClass::A, 1, kNone, -1},
        LimitCase{"A_order41_has_none", HarmonicClass::A, 41, kNone, -1},
        LimitCase{"B_order3_is_one_and_a_half_A", HarmonicClass::B, 3, kNone, 3.45},
        LimitCase{"B_order40", HarmonicClass::B, 40, kNone, 0.069},
        LimitCase{"C_order2_two_percent", HarmonicClass::C, 2, kLamp, 0.01},
        LimitCase{"C_order3_thirty_lambda_percent", HarmonicClass::C, 3, kLamp, 0.135},
        LimitCase{"C_order5", HarmonicClass::C, 5, kLamp, 0.05},
        LimitCase{"C_order9", HarmonicClass::C, 9, kLamp, 0.025},
        LimitCase{"C_order11_three_percent", HarmonicClass::C, 11, kLamp, 0.015},
        LimitCase{"C_order4_has_none", HarmonicClass::C, 4, kLamp, -1},
        LimitCase{"D_100W_order3", HarmonicClass::D, 3, kPc100, 0.34},
        LimitCase{"D_100W_order13", HarmonicClass::D, 13, kPc100, 0.0296153846},
        LimitCase{"D_600W_order5_meets_A", HarmonicClass::D, 5, kPc600, 1.14},
        LimitCase{"D_600W_order15_capped_by_A", HarmonicClass::D, 15, kPc600, 0.15},
        LimitCase{"D_700W_order3_capped_by_A", HarmonicClass::D, 3, kPc700, 2.30},
        LimitCase{"D_even_has_none", HarmonicClass::D, 2, kPc100, -1}),
    [](const ::testing::TestParamInfo<LimitCase>& i) { return std::string(i.param.name); });

TEST(PohcLimit, ClassAIsTheRootSumOfOrders21To39) {
  // 2.25 x sqrt(1/21^2 + 1/23^2 + ... + 1/39^2) = 2.25 x sqrt(0.0124818)
  EXPECT_NEAR(PohcLimit(HarmonicClass::A, {}), 0.251375, 1e-6);
  // Every class B limit is 1.5 times its class A one, so the factor comes straight out of the root
  // sum.
  EXPECT_NEAR(PohcLimit(HarmonicClass::B, {}), 1.5 * 0.251375, 1e-6);
}

/// One order's readings.
OrderReadings Order(int n, std::vector<double> v) { return {n, std::move(v)}; }

// `failed` lists the expected orders in the sequence the check reports them; empty means a pass.
// Cases that do not concern the small-current cut leave `input_current` empty, and their orders
// are judged all the same.
struct VerdictCase {
  const char* name;
  HarmonicClass cls;
  LimitBasis basis;
  std::vector<OrderReadings> orders;
  std::vector<double> input_current;
  std::vector<int> failed;
};
void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }

class Verdict : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(Verdict, NamesTheOrdersAbove) {
  const VerdictCase& c = GetParam();
  CheckInput in{c.cls, c.basis, c.orders, c.input_current};
  const CheckResult r = CheckHarmonics(in);
  EXPECT_EQ(r.failed, c.failed);
  // The pass flag and the list of failed orders must agree in every case.
  EXPECT_EQ(r.pass, c.failed.empty());
}

// In the 150 percent cases the averages, 2.225 A and 2.23 A, stay under 2.30 A, so the single
// reading alone decides. The small-current cut is the larger of 5 mA and 0.6 % of the input
// current: at 0.1 A the share is only 0.6 mA, so 5 mA holds. Class D order 5 may have 1.9 mA/W x
// 100 W = 0.19 A, so 0.20 A fails.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, Verdict,
    ::testing::Values(
        // Order 3 of class A: 2.30 A on average, 3.45 A for any reading.
        VerdictCase{"average_just_under", HarmonicClass::A, {}, {Order(3, {2.29, 2.29})}, {}, {}},
        VerdictCase{"average_at_the_limit", HarmonicClass::A, {}, {Order(3, {2.30, 2.30})}, {}, {}},
        VerdictCase{"average_just_over", HarmonicClass::A, {}, {Order(3, {2.31, 2.31})}, {}, {3}},
        VerdictCase{"reading_at_150_percent", HarmonicClass::A, {}, {Order(3, {1.0, 3.45})}, {}, {}},
        VerdictCase{"reading_over_150_percent_average_under", HarmonicClass::A, {},
                    {Order(3, {1.0, 3.46})}, {}, {3}},
        VerdictCase{"class_B_allows_half_again", HarmonicClass::B, {}, {Order(3, {3.4, 3.4})}, {}, {}},
        VerdictCase{"two_orders_above", HarmonicClass::A, {},
                    {Order(3, {2.5}), Order(5, {1.3}), Order(7, {0.5})}, {}, {3, 5}},
        // Class C, 0.1 A fundamental: order 2 may have 2 mA, but below 5 mA nothing counts.
        VerdictCase{"below_5mA_disregarded", HarmonicClass::C, {0.1, 1.0, 30.0},
                    {Order(2, {0.004, 0.0045})}, {0.1, 0.1}, {}},
        VerdictCase{"at_6mA_counted", HarmonicClass::C, {0.1, 1.0, 30.0},
                    {Order(2, {0.006, 0.006})}, {0.1, 0.1}, {2}},
        // Order 40 of class A: 46 mA, 69 mA for a reading. 80 mA is below 0.6 % of 16 A
        // (96 mA) and disregarded, but not below 0.6 % of 10 A (60 mA).
        VerdictCase{"below_0_6_percent_of_16A_disregarded", HarmonicClass::A, {},
                    {Order(40, {0.080})}, {16.0}, {}},
        VerdictCase{"above_0_6_percent_of_10A_counted", HarmonicClass::A, {},
                    {Order(40, {0.080})}, {10.0}, {40}},
        // Class D, 100 W: order 3 may have 0.34 A.
        VerdictCase{"class_D_per_watt", HarmonicClass::D, {0.0, 1.0, 100.0},
                    {Order(3, {0.33}), Order(5, {0.20})}, {}, {5}}),
    [](const ::testing::TestParamInfo<VerdictCase>& i) { return std::string(i.param.name); });

/// Orders 21 to 39 at `share` of their class A limits, order 21 at `share21`.
std::vector<OrderReadings> OddHigh(double share, double share21, int skip = 0) {
  std::vector<OrderReadings> o;
  for (int n = 21; n <= 39; n += 2) {
    // The default `skip` of 0 matches no order, so all ten odd orders are kept.
    if (n == skip) continue;
    // 2.25 / n is the class A limit in this range. Both readings are equal, so average and highest
    // reading coincide.
    const double v = (n == 21 ? share21 : share) * 2.25 / n;
    o.push_back(Order(n, {v, v}));
  }
  return o;
}

TEST(PartialOddCurrent, LetsAnAverageReach150PercentWhenTheSumIsWithin) {
  // Order 21 at 1.4 x 0.10714 = 0.15 A, the others at half their limits:
  // POHC = 2.25 x sqrt(1.96 / 441 + 0.25 x (0.0124818 - 1 / 441)) = 0.18822 A <= 0.25137 A.
  const CheckResult r = CheckHarmonics({HarmonicClass::A, {}, OddHigh(0.5, 1.4), {}});
  EXPECT_TRUE(r.pohc_known);
  EXPECT_NEAR(r.pohc, 0.18822, 1e-4);
  EXPECT_TRUE(r.pass);
  // orders[0] is order 21, the first one OddHigh adds. It passes above its plain limit only
  // through the relief, which the flag must show.
  EXPECT_TRUE(r.orders[0].relieved);
  // The percentage refers to the plain limit, not to the 150 percent one the relief allows.
  EXPECT_NEAR(r.orders[0].AveragePercent(), 140.0, 1e-6);
}

TEST(PartialOddCurrent, GivesNoReliefWhenTheSumIsAbove) {
  // Every order at 1.2 x its limit: POHC = 1.2 x 0.25137 A, above the limits' POHC.
  const CheckResult r = CheckHarmonics({HarmonicClass::A, {}, OddHigh(1.2, 1.2), {}});
  EXPECT_NEAR(r.pohc, 1.2 * 0.251375, 1e-5);
  // At 120 percent each order would still be below 150 percent, so it is the sum alone that denies
  // the relief and makes all ten fail.
  EXPECT_EQ(r.failed, (std::vector<int>{21, 23, 25, 27, 29, 31, 33, 35, 37, 39}));
  EXPECT_EQ(r.Verdict(), "above the limits at orders 21, 23, 25, 27, 29, 31, 33, 35, 37, 39");
}

// With order 39 left out the sum would come out too small to compare, so POHC counts as unknown
// and no relief is given. Order 21 at 140 percent then fails, while the others at half their
// limits pass.
TEST(PartialOddCurrent, NeedsEveryOddOrderAndSaysSo) {
  const CheckResult r = CheckHarmonics({HarmonicClass::A, {}, OddHigh(0.5, 1.4, 39), {}});
  EXPECT_FALSE(r.pohc_known);
  EXPECT_EQ(r.failed, std::vector<int>{21});
  // The count is asserted first because the next line indexes the notes.
  ASSERT_EQ(r.notes.size(), 1u);
  EXPECT_NE(r.notes[0].find("21 to 39"), std::string::npos);
}

// At 600 W the per-watt limit of order 21, 3.85 / 21 mA/W x 600 W = 0.11 A, is capped at class A's
// 0.107 A. The readings thus meet the same limits as in the class A test that passes, and only the
// class withholds the relief.
TEST(PartialOddCurrent, DoesNotApplyToClassD) {
  const CheckResult r = CheckHarmonics({HarmonicClass::D, {0.0, 1.0, 600.0}, OddHigh(0.5, 1.4), {}});
  EXPECT_EQ(r.failed, std::vector<int>{21});
}

// Order 5 of class A may have 1.14 A, so 1.2 A fails and 1.0 A passes; a single failed order takes
// the singular "order".
TEST(Verdict, OneOrderAndOutOfRangeNotes) {
  const CheckResult one = CheckHarmonics({HarmonicClass::A, {}, {Order(5, {1.2})}, {}});
  EXPECT_EQ(one.Verdict(), "above the limits at order 5");
  const CheckResult ok = CheckHarmonics({HarmonicClass::A, {}, {Order(5, {1.0})}, {}});
  EXPECT_EQ(ok.Verdict(), "within the limits");
  // No orders are given here or for the 50 W class D case: the power alone, 20 W being under 25 W
  // and 50 W under 75 W, must bring the note.
  const CheckResult lamp = CheckHarmonics({HarmonicClass::C, {0.1, 1.0, 20.0}, {}, {}});
  ASSERT_EQ(lamp.notes.size(), 1u);
  EXPECT_NE(lamp.notes[0].find("25 W"), std::string::npos);
  const CheckResult pc = CheckHarmonics({HarmonicClass::D, {0.0, 1.0, 50.0}, {}, {}});
  ASSERT_EQ(pc.notes.size(), 1u);
  EXPECT_NE(pc.notes[0].find("75 W to 600 W"), std::string::npos);
}

TEST(ClassNames, ParseEitherCaseAndRefuseOthers) {
  EXPECT_EQ(ParseClass("c"), HarmonicClass::C);
  EXPECT_EQ(ParseClass("D"), HarmonicClass::D);
  EXPECT_FALSE(ParseClass("E").has_value());
  // The whole text has to be one class letter; a valid first letter is not enough.
  EXPECT_FALSE(ParseClass("AB").has_value());
  EXPECT_STREQ(ClassName(HarmonicClass::B), "B");
}

}  // namespace
}  // namespace analysis
