// What a log's columns tell: its mode, its spectra, the pre-check and the phasors.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "analysis/review.h"

namespace analysis {
namespace {

/// A log of `rows` rows one second apart; column k holds `f(k, row)`.
template <class F>
LogData Log(std::vector<std::string> names, std::size_t rows, F f) {
  LogData log;
  log.names = std::move(names);
  // One empty column per name must exist before the loop below appends to them by index.
  log.columns.assign(log.names.size(), {});
  for (std::size_t r = 0; r < rows; ++r) {
    // The one-second step matters to tests that count time in rows: 600 rows are ten minutes.
    // Values are narrowed to float, hence the tolerances in the checks on them.
    log.times.push_back(1000.0 + static_cast<double>(r));
    for (std::size_t k = 0; k < log.names.size(); ++k)
      log.columns[k].push_back(static_cast<float>(f(k, r)));
  }
  return log;
}

TEST(ModeOfColumns, FromTheValuesLogged) {
  // All values are zero, so the mode can come from the column names alone.
  auto zero = [](std::size_t, std::size_t) { return 0.0; };
  EXPECT_EQ(ModeOfColumns(Log({"Utrms1", "UP1"}, 1, zero)), LogMode::Normal);
  // Order 40 is the last that still counts as CeHarmonics; 41 turns the same pair into
  // Harmonics99. A U(ph) column does so even at order 1.
  EXPECT_EQ(ModeOfColumns(Log({"Iharm1-1", "Iharm1-40"}, 1, zero)), LogMode::CeHarmonics);
  EXPECT_EQ(ModeOfColumns(Log({"Iharm1-1", "Iharm1-41"}, 1, zero)), LogMode::Harmonics99);
  EXPECT_EQ(ModeOfColumns(Log({"Uharm1-1", "U(ph)1-1"}, 1, zero)), LogMode::Harmonics99);
  EXPECT_EQ(ModeOfColumns(Log({"Uhw1", "Utrms1"}, 1, zero)), LogMode::Flicker);
}

TEST(HarmonicsOf, GroupsOrdersPerChannelWithTheirThd) {
  // The columns are out of order on purpose. Series come back by channel first, so Uharm of
  // channel 1 precedes Iharm of channel 2, and orders ascend within a series: orders 1 and 3 lie
  // in columns 1 and 0.
  LogData log = Log({"Iharm1-3", "Iharm1-1", "Ithd1", "Iharm2-1", "Uharm1-1"}, 3,
                    [](std::size_t k, std::size_t r) { return 10.0 * k + r; });
  const std::vector<HarmonicSeries> s = HarmonicsOf(log);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].stem, "Iharm");
  EXPECT_EQ(s[0].channel, 1);
  EXPECT_EQ(s[0].orders, (std::vector<int>{1, 3}));
  EXPECT_EQ(s[0].columns, (std::vector<int>{1, 0}));
  EXPECT_EQ(s[0].thd_column, 2);
  EXPECT_EQ(s[1].stem, "Uharm");
  // No Uthd1 is logged, and -1 marks the missing column.
  EXPECT_EQ(s[1].thd_column, -1);
  EXPECT_EQ(s[2].channel, 2);
  const SpectrumFigures f = FiguresOf(log, s[0], log.rows());
  // Figures follow the orders, not the columns. Order 1 is column 1 with 10, 11, 12: newest 12,
  // average 11, maximum 12. Order 3 is column 0 with 0, 1, 2.
  EXPECT_EQ(f.newest, (std::vector<double>{12.0, 2.0}));
  EXPECT_EQ(f.average, (std::vector<double>{11.0, 1.0}));
  EXPECT_EQ(f.maximum, (std::vector<double>{12.0, 2.0}));
}

TEST(RunPrecheck, UsesTheMeasuredPowerAndFundamentalUnlessGiven) {
  // Class D at the measured 100 W: order 3 may have 0.34 A; 0.30 A passes. At a given
  // 80 W it may have 0.272 A and fails.
  LogData log = Log({"Iharm1-1", "Iharm1-3", "P1", "PF1"}, 4, [](std::size_t k, std::size_t) {
    const double v[] = {0.6, 0.30, 100.0, 0.7};
    return v[k];
  });
  PrecheckOptions o;
  o.cls = HarmonicClass::D;
  Precheck measured = RunPrecheck(log, o, log.rows());
  ASSERT_TRUE(measured.possible);
  EXPECT_EQ(measured.power_source, "measured P1");
  // Index 1 is order 3, since order 1 is the other order logged. The limit grows with the power:
  // 0.34 A at 100 W is 3.4 mA per watt, hence 0.272 A at 80 W.
  EXPECT_NEAR(*measured.result.orders[1].limit, 0.34, 1e-6);
  EXPECT_TRUE(measured.result.pass);
  o.power = 80.0;
  Precheck given = RunPrecheck(log, o, log.rows());
  EXPECT_EQ(given.power_source, "given");
  EXPECT_EQ(given.result.failed, std::vector<int>{3});
  // Class C: 30 x 0.7 % of 0.6 A = 0.126 A for order 3.
  o.cls = HarmonicClass::C;
  // The given 80 W is still set but does not enter this limit, which rests on PF1 and the
  // fundamental Iharm1-1: 0.3 x 0.7 x 0.6 = 0.126.
  Precheck lamp = RunPrecheck(log, o, log.rows());
  EXPECT_NEAR(*lamp.result.orders[1].limit, 0.126, 1e-6);
  EXPECT_EQ(lamp.result.failed, std::vector<int>{3});
}

TEST(RunPrecheck, SaysWhyWithoutHarmonicCurrents) {
  LogData log = Log({"Utrms1"}, 1, [](std::size_t, std::size_t) { return 230.0; });
  const Precheck p = RunPrecheck(log, {}, 1);
  EXPECT_FALSE(p.possible);
  // The reason has to name the columns that are missing, so that the operator knows what to log.
  EXPECT_NE(p.why_not.find("Iharm"), std::string::npos);
}

TEST(RunFlicker, PstPerObservationPeriod) {
  // 25 minutes of rows: the last Pst of each 10 min counts, 0.4, 0.6 and 0.9.
  LogData log = Log({"Pst1"}, 1500, [](std::size_t, std::size_t r) {
    return r < 600 ? 0.4 : r < 1200 ? 0.6 : 0.9;
  });
  const FlickerReview f = RunFlicker(log, 0, 230.0, log.rows());
  ASSERT_TRUE(f.possible);
  // Rows 0 to 599 and 600 to 1199 are full periods; the last 300 rows are half a period and still
  // give a third value.
  EXPECT_EQ(f.figures.pst.size(), 3u);
  EXPECT_NEAR(f.figures.pst[2], 0.9, 1e-6);
  EXPECT_NEAR(f.figures.pst_max, 0.9, 1e-6);
  EXPECT_TRUE(f.figures.pass);
}

TEST(Unbalance, OfBalancedAndOfOnePhaseLow) {
  const std::complex<double> a = 1.0, b = std::polar(1.0, -2 * std::numbers::pi / 3),
                             c = std::polar(1.0, 2 * std::numbers::pi / 3);
  // Unit phasors at 0, -120 and +120 degrees are a pure positive sequence, so the negative one
  // vanishes. The result is in percent.
  EXPECT_NEAR(Unbalance(a, b, c), 0.0, 1e-9);
  // a at 0.9: positive sequence 2.9 / 3, negative 0.1 / 3: 3.448 %.
  EXPECT_NEAR(Unbalance(0.9 * a, b, c), 100.0 / 29.0, 1e-9);
}

TEST(RunPhasors, FromAnglesOrSaysWhichToPick) {
  // Four columns per phase: k / 4 is the phase and k % 4 the quantity, with magnitudes at even k
  // and angles at odd k. Currents lag their voltage by 25 degrees, so IP2 (k = 7) is -120 - 25 =
  // -145. Phase 3 stands at -240, the same direction as +120.
  LogData log = Log({"Utrms1", "UP1", "Itrms1", "IP1", "Utrms2", "UP2", "Itrms2", "IP2", "Utrms3",
                     "UP3", "Itrms3", "IP3"},
                    1, [](std::size_t k, std::size_t) {
                      const double phase = -120.0 * static_cast<double>(k / 4);
                      return k % 2 == 0 ? (k % 4 == 0 ? 230.0 : 5.0) : phase - (k % 4 == 3 ? 25.0 : 0.0);
                    });
  const PhasorReview p = RunPhasors(log, 0);
  ASSERT_TRUE(p.possible) << p.why_not;
  EXPECT_NEAR(std::abs(p.phasors[1].u), 230.0, 1e-4);
  EXPECT_NEAR(std::arg(p.phasors[1].i) * 180 / std::numbers::pi, -145.0, 1e-4);
  EXPECT_NEAR(*p.voltage_unbalance, 0.0, 1e-4);

  LogData part = Log({"Utrms1", "UP1"}, 1, [](std::size_t, std::size_t) { return 1.0; });
  const PhasorReview q = RunPhasors(part, 0);
  EXPECT_FALSE(q.possible);
  // Six pairs are needed and Utrms1 with UP1 is there, so the other five are listed, phase by
  // phase with the voltage before the current.
  EXPECT_EQ(q.why_not,
            "Pick Itrms1 with IP1, Utrms2 with UP2, Itrms2 with IP2, Utrms3 with UP3 and Itrms3 with IP3 "
            "to see the phasors.");
}

}  // namespace
}  // namespace analysis
