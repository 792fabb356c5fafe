// The value trigger during a continuous run against the simulated VARO4 on a fake
// clock: a reading whose first value crosses the level freezes the analyzer, the UI
// thread captures and retrieves the waveforms, and the run goes on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "measure/reply.h"
#include "measure/run.h"
#include "measure/session_close.h"
#include "measure/session_init.h"
#include "resources/quenda_uir.h"
#include "shell/ui/control_values.h"
#include "shell/ui/headless.h"
#include "sim/analyzer.h"
#include "tests/measure_run/run_fixture.h"
#include "visa/visa_config.h"
#include "tests/support/case_name.h"

namespace {

namespace fs = std::filesystem;
namespace mp = res::main_panel;
using run_test::Lines;

class ValueTrigger : public run_test::InProcessRun {
 protected:
  ValueTrigger() : InProcessRun("quenda_vtrig") {}

  /// The switch on, as the operator sets it on the main panel, then the session.
  void Init(int above, double level) {
    const int main = state.panels.panelHandle;
    ui.SetValue(main, mp::kTrigger, 1);
    ui.SetValue(main, mp::kTriggerAbove, above);
    ui.SetValue(main, mp::kTriggerLevel, level);
    OpenSession();
    // The operator's window around the trigger point, in the retrieval dialog shown.
    const int p = state.panels.panelDAvail;
    ASSERT_TRUE(ui.ViewPanel(p)->visible);
    ui.SetValue(p, res::davail::kStartA, -0.002);
    ui.SetValue(p, res::davail::kStopA, 0.003);
  }

  bool ServeUntil(const std::function<bool()>& done) { return run_test::ServeUntil(ui, done); }
  std::vector<std::string> TableLines(const std::string& starting) { return run_test::TableLines(ui, state, starting); }
};

// The simulated Utrms1 of the first readings rises from 229.93 V to 229.98 V and then
// falls below 229.4 V within 12 s; each level below is crossed by a few of them.
struct Crossing {
  const char* name;
  int above;
  double level;
};

class ValueTriggerCrossing : public ValueTrigger,
                             public ::testing::WithParamInterface<Crossing> {};

TEST_P(ValueTriggerCrossing, CapturesEachCrossingReadingAndLogsOnlyTheOthers) {
  const Crossing c = GetParam();
  state.as_param.duration_limited = 1;
  state.as_param.dur_sec = 10;
  Init(c.above, c.level);
  ASSERT_EQ(measure::StartMeasure(ui, state), 0);
  ASSERT_TRUE(ServeUntil([&] { return state.VAROX_open.load() == 0; })) << "the run ended";
  EXPECT_EQ(state.functionID, 0);

  const std::vector<std::string> received = TableLines("Waveforms received. ");
  const std::vector<std::string> files = TableLines("File:");
  ASSERT_FALSE(received.empty());
  ASSERT_EQ(files.size(), received.size());
  const std::regex text(R"(Waveforms received\. Date \d\d-\d\d-\d{4}, Time \d\d:\d\d:\d\d, )"
                        R"(Sampling frequency \d+ Hz)");
  for (std::size_t n = 0; n < files.size(); ++n) {
    EXPECT_TRUE(std::regex_match(received[n], text)) << received[n];
    const fs::path samples = dir / ("run_" + std::to_string(n) + "smp.txt");
    EXPECT_EQ(files[n], "File:" + samples.string());
    const std::vector<std::string> lines = Lines(samples);
    ASSERT_GE(lines.size(), 3u) << samples;
    // The file is named after the capture (the analyzer's time of it), not the table.
    EXPECT_TRUE(std::regex_match(lines[0], text)) << lines[0];
  }
  EXPECT_FALSE(fs::exists(dir / ("run_" + std::to_string(files.size()) + "smp.txt")));

  // The 10 s are twenty readings of 0.5 s: those that fired a capture count towards the
  // duration but are not logged; none logged lies on the trigger's side of the level.
  std::vector<std::string> rows;
  for (const std::string& row : run_test::TableRows(ui, state))
    if (std::isdigit(static_cast<unsigned char>(row[0]))) rows.push_back(row);
  ASSERT_EQ(rows.size() + received.size(), 20u);
  for (const std::string& row : rows) {
    const double u = std::stod(row.substr(2 * measure::kColumnWidth));
    EXPECT_TRUE(c.above ? u <= c.level : u >= c.level) << row;
  }
  const std::vector<std::string> logged = run_test::LoggedRows({dir / "run_0.txt"});
  ASSERT_EQ(logged.size(), rows.size());
  run_test::ExpectLogHolds(logged, rows);

  // The notebook keeps the record of every capture with a time stamp.
  std::vector<std::string> note;
  ui.GetLines(state.panels.panelNote, res::note::kText, 0, -1, &note);
  for (std::size_t n = 0; n < received.size(); ++n) {
    EXPECT_NE(std::find(note.begin(), note.end(), received[n]), note.end());
    EXPECT_NE(std::find(note.begin(), note.end(), files[n]), note.end());
  }
  EXPECT_GE(note.size(), 3 * received.size());
  // The view shows the last capture's items; the file field shows the log file again.
  int items = 0;
  ui.ItemCount(state.panels.panelView, res::view::kItemList, &items);
  EXPECT_GT(items, 0);
  EXPECT_EQ(ui::GetS(ui, state.panels.panelHandle, mp::kFileName), (dir / "run_0.txt").string());
  EXPECT_FALSE(analyzer->Continuous());
}

INSTANTIATE_TEST_SUITE_P(Directions, ValueTriggerCrossing,
                         ::testing::Values(Crossing{"Above", 1, 229.96},
                                           Crossing{"Below", 0, 229.5},
                                           Crossing{"EveryReading", 1, 200.0}),
                         test_support::ByName());

TEST_F(ValueTrigger, AStopWhileTheCaptureWaitsForTheUiThreadTakesNothing) {
  Init(1, 229.96);
  ASSERT_EQ(measure::StartMeasure(ui, state), 0);
  ASSERT_TRUE(run_test::WaitForRows(ui, state, 2));
  // The third reading crosses: the worker stops the analyzer and hands the capture over.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (analyzer->Continuous() && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_FALSE(analyzer->Continuous());
  measure::CloseVAROSession(ui, state, 0);  // the operator's stop, before the UI thread served
  EXPECT_EQ(state.functionID, 0);
  ui.ProcessSystemEvents();
  EXPECT_TRUE(TableLines("Waveforms received. ").empty());
  EXPECT_FALSE(fs::exists(dir / "run_0smp.txt"));
  EXPECT_EQ(state.VAROX_open.load(), 0);
}

}  // namespace
