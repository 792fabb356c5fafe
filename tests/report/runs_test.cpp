// Reports of runs against the simulated VARO1, VARO4 and VARO8 in each measuring mode:
// the simulated load's harmonic currents pass class A, or fail it at orders 3 and 5.
#include <gtest/gtest.h>

#include <ostream>

#include <fstream>
#include <sstream>

#include "analysis/log_reader.h"
#include "report/report.h"
#include "tests/report/run_fixture.h"
#include "tools/quenda-cli/report.h"

namespace report_test {
namespace {

using analysis::HarmonicClass;

// Plays whole runs on the panels against the simulated analyzer and checks the reports made from
// the files they leave. Each table case goes through MakeReport first and then through the command
// line as JSON and HTML, so both ways must agree on the verdict. Two further tests look at the
// flicker figures and the phasors behind the reports. PlayRun has to finish before the log is
// read, and the RunDir must outlive all later steps, since the log, the notebook and the reports
// lie in it.
struct RunCase {
  const char* name;
  RunPlan plan;
  // The class whose limits apply, also handed to the command line. The same emission can fail
  // class A and pass class B: at order 3 the limit rises from 2.30 A to 3.45 A.
  HarmonicClass cls;
  // The mode the report must find for the log. It has to fit the number in plan.mode: 0 Normal, 1
  // CeHarmonics, 2 Flicker, 3 Harmonics99.
  analysis::LogMode mode;
  std::string verdict;         // "pass", "fail", "" (nothing to check)
  // Compared as a whole list, so the sequence matters too; looked at only where the harmonics
  // precheck was possible.
  std::vector<int> failed;     // harmonic orders above the limits
};
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

// Single values logged beside the harmonics, which a plan names separately with their range of
// orders.
const std::vector<std::string> kCeValues = {"Itrms1", "P1", "PF1", "Ithd1"};

class SimulatedRun : public ::testing::TestWithParam<RunCase> {
 protected:
  // googletest builds a new fixture for each case, so each run gets an empty directory; PlayRun
  // names the log demo_0.txt every time.
  RunDir dir;
};



TEST_P(SimulatedRun, ReportsTheVerdictOfItsReadings) {
  const RunCase& c = GetParam();
  const std::string log_path = PlayRun(c.plan, dir.path());
  analysis::LogData log;
  std::string why;
  ASSERT_EQ(analysis::ReadLog(log_path, &log, &why), analysis::kReadOk) << why;
  // The table's plans keep the default of 6 seconds, so a log shorter than four rows points to a
  // run that broke off early.
  ASSERT_GE(log.rows(), 4u);
  report::ReportOptions o;
  o.cls = c.cls;
  const report::Report r = report::MakeReport(log_path, log, o);
  EXPECT_EQ(r.mode, c.mode);
  EXPECT_EQ(r.Verdict(), c.verdict);
  // Runs whose report has no harmonics precheck skip this block and are held to their mode,
  // verdict and documents.
  if (r.precheck.possible) {
    EXPECT_EQ(r.precheck.result.failed, c.failed);
    EXPECT_TRUE(r.precheck.result.pohc_known);
  }
  // MakeReport gets only the log's path and contents, so it must find the notebook from that path.
  ASSERT_FALSE(r.notebook.empty()) << "the notebook beside the log is in the report";

  // The command line writes the same verdict, exit 0 whatever it is.
  const std::string json = (dir.path() / "report.json").string();
  std::string said;
  ASSERT_EQ(Cli({log_path, "--class", analysis::ClassName(c.cls), "-o", json}, &said), 0) << said;
  const std::string j = Slurp(json);
  // An empty verdict, as in the Normal run, must appear as JSON null and not as an empty string.
  EXPECT_NE(j.find(c.verdict.empty() ? "\"verdict\": null" : "\"verdict\": \"" + c.verdict + "\""),
            std::string::npos)
      << j;
  if (r.precheck.possible) {
    EXPECT_NE(j.find(std::string("\"class\": \"") + analysis::ClassName(c.cls) + "\""), std::string::npos);
    for (int n : c.failed)
      EXPECT_NE(j.find("{\"order\": " + std::to_string(n) + ", \"limit\": "), std::string::npos) << n;
    if (!c.failed.empty()) {
      EXPECT_NE(j.find("\"pass\": false"), std::string::npos) << "a failed order is marked";
    }
  }
  const std::string html = (dir.path() / "report.html").string();
  // Called without `said`: Cli still captures the output and then drops it.
  ASSERT_EQ(Cli({log_path, "--class", analysis::ClassName(c.cls), "-o", html}), 0);
  const std::string h = Slurp(html);
  EXPECT_NE(h.find("<svg"), std::string::npos);
  EXPECT_NE(h.find("first run with the simulated analyzer"), std::string::npos) << "the notebook's line";
}

// Channels 1 to 3 draw 5 A at the fundamental; orders 3 and 5 exceed 2.30 A and 1.14 A
// only with the stronger emission. Class B allows half again as much.
INSTANTIATE_TEST_SUITE_P(
    Models, SimulatedRun,
    ::testing::Values(
        RunCase{"CE_VARO1_within_class_A",
                {std::string("sim:VARO1?") + kWithCe, 1, kCeValues, "Iharm1", 1, 40},
                HarmonicClass::A, analysis::LogMode::CeHarmonics, "pass", {}},
        RunCase{"CE_VARO4_above_class_A",
                {std::string("sim:VARO4?harmonics=above-class-a&") + kWithCe, 1, kCeValues, "Iharm1", 1, 40},
                HarmonicClass::A, analysis::LogMode::CeHarmonics, "fail", {3, 5}},
        RunCase{"CE_VARO8_above_class_A",
                {"sim:VARO8?harmonics=above-class-a", 1, kCeValues, "Iharm1", 1, 40},
                HarmonicClass::A, analysis::LogMode::CeHarmonics, "fail", {3, 5}},
        RunCase{"CE_VARO8_above_class_A_within_class_B",
                {"sim:VARO8?harmonics=above-class-a", 1, kCeValues, "Iharm1", 1, 40},
                HarmonicClass::B, analysis::LogMode::CeHarmonics, "pass", {}},
        RunCase{"Order99_VARO8_within_class_A",
                {"sim:VARO8", 3, {"Utrms1", "P1", "PF1"}, "Iharm1", 1, 99},
                HarmonicClass::A, analysis::LogMode::Harmonics99, "pass", {}},
        RunCase{"Flicker_VARO4", {"sim:VARO4", 2, {"Uhw1", "Pst1", "f1", "Utrms1"}, "", 1, 1},
                HarmonicClass::A, analysis::LogMode::Flicker, "pass", {}},
        RunCase{"Normal_VARO4", {"sim:VARO4", 0, {"Utrms1", "Itrms1", "P1"}, "", 1, 1},
                HarmonicClass::A, analysis::LogMode::Normal, "", {}}),
    [](const ::testing::TestParamInfo<RunCase>& i) { return std::string(i.param.name); });

TEST(SimulatedFlicker, HalfWaveValuesGiveTheVoltageChanges) {
  RunDir dir;
  // The last figure shortens the run to 4 seconds; the empty harmonic means that no orders are
  // logged.
  const std::string log_path = PlayRun({"sim:VARO1", 2, {"Uhw1", "Pst1", "f1"}, "", 1, 1, 4}, dir.path());
  analysis::LogData log;
  std::string why;
  ASSERT_EQ(analysis::ReadLog(log_path, &log, &why), analysis::kReadOk) << why;
  // Each reading adds a full block of half-wave rows, so a remainder would mean that one was cut
  // short: four readings make 128 rows.
  EXPECT_EQ(log.rows() % 32, 0u) << "32 half-wave rows per reading";
  const report::Report r = report::MakeReport(log_path, log, {});
  // Fatal, because the figures checked below mean nothing when the evaluation was not possible.
  ASSERT_TRUE(r.flicker.possible);
  const analysis::FlickerFigures& f = r.flicker.figures;
  EXPECT_TRUE(f.has_pst && f.has_half_wave);
  EXPECT_NEAR(f.pst_max, 0.35, 1e-6);  // the simulator's short-term severity
  EXPECT_LT(f.changes.dmax, 1.0);      // a supply breathing by a few tenths of a volt
  EXPECT_EQ(f.changes.tmax, 0.0);
  EXPECT_TRUE(f.pass);
}

TEST(SimulatedNormal, PhasorsOfTheThreePhaseSystem) {
  RunDir dir;
  const std::string log_path = PlayRun(
      {"sim:VARO4", 0, {"Utrms1", "UP1", "Itrms1", "IP1", "Utrms2", "UP2", "Itrms2", "IP2", "Utrms3", "UP3", "Itrms3", "IP3"},
       "", 1, 1, 4},
      dir.path());
  analysis::LogData log;
  std::string why;
  ASSERT_EQ(analysis::ReadLog(log_path, &log, &why), analysis::kReadOk) << why;
  // Takes the last row of the log, so the run must have logged at least one.
  const analysis::PhasorReview p = analysis::RunPhasors(log, log.rows() - 1);
  ASSERT_TRUE(p.possible) << p.why_not;
  // The simulated phases lie 120 degrees apart and the currents lag by 25 degrees.
  const double deg = 180.0 / 3.14159265358979;
  // The phasors count from 0, so index 1 is the second phase. std::arg returns radians from -π to
  // π: an angle of -240 degrees would come back as 120.
  EXPECT_NEAR(std::arg(p.phasors[1].u) * deg, -120.0, 0.01);
  // A current that lags its voltage has a negative angle.
  EXPECT_NEAR(std::arg(p.phasors[0].i) * deg, -25.0, 0.01);
  // The value is dereferenced and so must be present; the plan logs all three voltages with their
  // angles. Equal voltages exactly 120 degrees apart would give 0.
  EXPECT_LT(*p.voltage_unbalance, 0.5);
}

}  // namespace
}  // namespace report_test
