// The power-quality docks on the offscreen platform, over small runs made by hand: the
// harmonic bars with their limit states, the compliance verdict as the class changes,
// the phasors or the values to pick, and the live rows followed.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>

#include <memory>

#include "shell/qt/quality_docks.h"

namespace qtui {
namespace {

/// A CE run on channel 1: order 3 at 2.0 A, then 3.5 A (above 150 % of 2.30 A).
std::shared_ptr<analysis::LogData> CeRun() {
  auto log = std::make_shared<analysis::LogData>();
  log->names = {"Ithd1", "Iharm1-1", "Iharm1-2", "Iharm1-3", "Iharm1-4", "Iharm1-5"};
  const double rows[2][6] = {{40.0, 5.0, 0.5, 2.0, 0.1, 1.0}, {56.7, 5.0, 0.5, 3.5, 0.1, 1.0}};
  log->columns.assign(6, {});
  for (int r = 0; r < 2; ++r) {
    log->times.push_back(100.0 + r);
    for (int k = 0; k < 6; ++k) log->columns[k].push_back(static_cast<float>(rows[r][k]));
  }
  return log;
}

TEST(HarmonicsDock, BarsOfTheNewestReadingColouredAgainstTheLimits) {
  QualityData data;
  HarmonicsView view(data);
  data.ShowLog(CeRun());
  EXPECT_EQ(view.series_choice()->currentText(), "Iharm1");
  EXPECT_EQ(view.orders(), (std::vector<int>{2, 3, 4, 5}));
  // 0.5 A of 1.08, 3.5 A of 2.30 (above 150 %), 0.1 of 0.43, 1.0 of 1.14.
  EXPECT_EQ(view.states(), (std::vector<int>{0, 2, 0, 0}));
  EXPECT_TRUE(view.thd_text().startsWith("THD 56.70 %")) << view.thd_text().toStdString();
  view.percent()->setChecked(true);
  EXPECT_EQ(view.orders(), (std::vector<int>{1, 2, 3, 4, 5})) << "order 1 is the 100 %";
}

TEST(ComplianceDock, VerdictFollowsTheClass) {
  QualityData data;
  ComplianceView view(data);
  data.ShowLog(CeRun());
  EXPECT_EQ(view.verdict(), "Channel 1, class A: above the limits at order 3");
  view.class_choice()->setCurrentIndex(1);  // B: 3.45 A on average, 5.175 A a reading
  EXPECT_EQ(view.verdict(), "Channel 1, class B: within the limits");
  EXPECT_EQ(data.precheck().cls, analysis::HarmonicClass::B);
}

TEST(PhasorDock, SaysWhichValuesToPick) {
  QualityData data;
  PhasorView view(data);
  auto log = std::make_shared<analysis::LogData>();
  log->names = {"Utrms1", "UP1"};
  log->columns = {{230.0f}, {0.0f}};
  log->times = {0};
  data.ShowLog(log);
  EXPECT_FALSE(view.review().possible);
  EXPECT_NE(view.review().why_not.find("Itrms1 with IP1"), std::string::npos);
}

TEST(QualityData, FollowsTheLiveRowsUntilAFinishedRunIsShown) {
  QualityData data;
  HarmonicsView view(data);
  data.Restart({"Iharm1-1", "Iharm1-3"});
  data.Add({TableRow{1.0, {5.0, 2.5}}, TableRow{2.0, {5.0}}});  // the second row is short
  data.Flush();
  EXPECT_EQ(data.log().rows(), 1u);
  EXPECT_EQ(view.orders(), std::vector<int>{3});
  data.ShowLog(CeRun());
  data.Add({TableRow{3.0, {5.0, 2.5}}});
  EXPECT_TRUE(data.reviewing());
  EXPECT_EQ(data.log().rows(), 2u) << "the finished run is shown, not the live one";
  data.ShowLog(nullptr);
  EXPECT_EQ(data.log().rows(), 2u) << "the live rows went on meanwhile";
}

}  // namespace
}  // namespace qtui
