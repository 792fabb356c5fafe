// The captures against quenda-sim as a child process, over a pseudo-terminal and over
// TCP: the long block of samples comes through the real serial and socket paths, with
// line feeds among its bytes; the run's timer captures, a step capture with the
// operator's retrieval, and transient searches that trigger or are interrupted.

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "measure/log_files.h"
#include "measure/reply.h"
#include "measure/run.h"
#include "measure/session_close.h"
#include "measure/session_init.h"
#include "resources/quenda_uir.h"
#include "scope/capture.h"
#include "shell/ui/control_values.h"
#include "shell/ui/headless.h"
#include "tests/measure_run/run_fixture.h"
#include "tests/scope/step_answers.h"
#include "tests/support/short_wait_clock.h"
#include "tests/support/sim_child.h"
#include "visa/visa_config.h"

namespace {

namespace fs = std::filesystem;
namespace d = res::davail;

enum class Route { Pty, Tcp };

std::string RouteName(const ::testing::TestParamInfo<Route>& info) { return info.param == Route::Pty ? "Pty" : "Tcp"; }

class CaptureOverLink : public ::testing::TestWithParam<Route> {
 protected:
  void SetUp() override {
    work = std::make_unique<run_test::WorkDir>("quenda_scope_link");
    dir = work->path();
    ASSERT_FALSE(dir.empty());
    op.SetFailHandler([](const std::string& failure) { ADD_FAILURE() << failure; });
    ui.SetWaitMode(ui::WaitMode::Headless);
    std::vector<std::string> args = {"--time-scale", "0.01", "--transient-delay-ms", transient_delay};
    if (GetParam() == Route::Pty) {
      args.insert(args.end(), {"--pty", (dir / "tty").string()});
    } else {
      args.insert(args.end(), {"--tcp", "0"});
    }
    sim = std::make_unique<test_support::SimChild>(QUENDA_SIM_PATH, args);
    const std::string target = GetParam() == Route::Pty ? (dir / "tty").string() : sim->TcpTarget();
    ASSERT_FALSE(target.empty()) << sim->banner();
    visa::ResetForTests();
    visa::SetClock(clock);
    visa::LoadAliasText("ASRL1::INSTR = " + target + "\n");
    run_test::PrepareSession(ui, state, dir);
    ui.SetMenuAttr(state.panels.menuHandle, res::menu::kSampling, ui::MenuAttr::Checked, 1);
    state.sample = 1;
    state.as_param.separator = ';';
  }
  void TearDown() override {
    if (state.VAROX_open.load() == 1) measure::CloseVAROSession(ui, state, 0);
    visa::ResetForTests();
    sim.reset();
    work.reset();
    EXPECT_EQ(op.Report(), "");
  }
  /// The group A window in seconds (the dialog keeps it across captures).
  void Window(double start, double stop) {
    const int p = state.panels.panelDAvail;
    for (int f : {d::kStartA, d::kStopA}) {
      ui.SetAttr(p, f, ui::Attr::Min, -1e9);
      ui.SetAttr(p, f, ui::Attr::Max, 1e9);
    }
    ui.SetValue(p, d::kStartA, start);
    ui.SetValue(p, d::kStopA, stop);
  }
  void Retrieve(double start, double stop) {
    Window(start, stop);
    ui.SetValue(state.panels.panelHandle, res::main_panel::kFileName, (dir / "samples.txt").string());
    ASSERT_EQ(ui.CallCtrlCallback(state.panels.panelDAvail, d::kRetrieve, ui::Event::Commit, 0, 0), 0);
  }
  void TransientMode() {
    state.as_param.mode = 4;
    std::ofstream(dir / "setting.cfg") << "2\n\n" << (dir / "run") << "\n\n"
                                       << "SYST:LANG SHORT;*OPC?\nCYCL 0.500000;*OPC?\n"
                                       << "MODE 4;*OPC?\nFRMT PACKED;*OPC?\n";
  }
  /// Every sample of the retrieval's items came, and `file` holds a row for each.
  void ExpectAllReceived(const fs::path& file) {
    const state::Retrieval& r = state.retrieval;
    ASSERT_EQ(r.items.size(), 3u);
    std::int64_t total = 0;
    for (const state::PlotItem& item : r.items) {
      EXPECT_EQ(item.received, item.window.count());
      total += item.received;
    }
    EXPECT_EQ(static_cast<std::int64_t>(r.psamples.size()), total);
    EXPECT_EQ(run_test::Lines(file).size(),
              static_cast<std::size_t>(r.items[0].window.count()) + (state.as_param.header_line ? 2 : 1))
        << file;
  }
  void ExpectAllReceived() { ExpectAllReceived(dir / "samples.txt"); }
  bool MenuDimmed(int item) {
    ui::Value dimmed;
    ui.GetMenuAttr(state.panels.menuHandle, item, ui::MenuAttr::Dimmed, &dimmed);
    return std::get<int>(dimmed) == 1;
  }

  // The settling waits of the clears and the timer's 15 s pass at once; the
  // simulator keeps its own time.
  test_support::ShortWaitClock clock;
  std::string transient_delay = "100";
  ui::ScriptedOperator op;
  ui::Ui ui{clock, op};
  state::State state;
  std::unique_ptr<test_support::SimChild> sim;
  std::unique_ptr<run_test::WorkDir> work;
  fs::path dir;
};

TEST_P(CaptureOverLink, FrozenCaptureAndALongRetrievalThenASecondOne) {
  ASSERT_EQ(measure::InitVAROSession(ui, state), 0);
  ASSERT_EQ(scope::ActivateSampling(ui, state, 4, state.config.chan_num), 0);
  const state::SampleWindow held = state.retrieval.held[0];
  const double rate = state.extended.scope_rate;
  // Most of the memory: several pieces of the transfer.
  Retrieve(held.start / rate / 2, held.stop / rate);
  ExpectAllReceived();
  ASSERT_EQ(scope::ActivateSampling(ui, state, 4, state.config.chan_num), 0);
  Retrieve(-0.01, 0.01);
  ExpectAllReceived();
}

TEST_P(CaptureOverLink, TransientSearchTriggersAndIsRetrieved) {
  TransientMode();
  ASSERT_EQ(measure::InitVAROSession(ui, state), 0);
  ASSERT_EQ(scope::ActivateSampling(ui, state, 4, state.config.chan_num), 0);
  EXPECT_LT(state.wbuf.window[0], 0);
  Retrieve(-0.001, 0.001);
  ExpectAllReceived();
}

TEST_P(CaptureOverLink, TimerCapturesWriteNumberedSamplesFilesAndTheSessionStaysOpen) {
  Window(-0.002, 0.003);
  ASSERT_EQ(measure::InitVAROSession(ui, state), 0);
  ASSERT_EQ(measure::StartMeasure(ui, state), 0);
  ui.RunTimersUntil(clock.Now() + std::chrono::seconds(16));  // a tick after 15 s
  EXPECT_EQ(state.capture_counter, 1);
  ExpectAllReceived(dir / "run_0.txt");
  ui.RunTimersUntil(clock.Now() + std::chrono::seconds(15));
  EXPECT_EQ(state.capture_counter, 2);
  ExpectAllReceived(dir / "run_1.txt");
  EXPECT_FALSE(fs::exists(dir / "run_2.txt"));
  EXPECT_EQ(state.VAROX_open.load(), 1);
}

TEST_P(CaptureOverLink, StepCaptureWaitsForTheOperatorsRetrievalAndItsFileName) {
  measure::ChangeOperationalMode(ui, state, 1);
  state.as_param.data_file = 0;
  op.ExpectFile(measure::kLogChooserTitle, 0);
  ASSERT_EQ(measure::InitVAROSession(ui, state), 0);
  const fs::path chosen = dir / "operator.txt";
  scope_test::AnswerStepRetrieval(op, chosen.string());
  ui.Post([&] {
    Window(-0.001, 0.001);
    ui.UserClick(state.panels.panelDAvail, d::kRetrieve);
  });
  ASSERT_EQ(measure::StartMeasure(ui, state), 0);
  ExpectAllReceived(chosen);
  EXPECT_TRUE(ui.ViewPanel(state.panels.panelView)->visible);
}

INSTANTIATE_TEST_SUITE_P(Links, CaptureOverLink, ::testing::Values(Route::Pty, Route::Tcp),
                         RouteName);

/// The analyzer never triggers a transient search.
class NeverTriggersOverLink : public CaptureOverLink {
 protected:
  NeverTriggersOverLink() { transient_delay = "never"; }
};

TEST_P(NeverTriggersOverLink, AnInterruptEndsTheSearchAndTheNextSessionOpens) {
  TransientMode();
  ASSERT_EQ(measure::InitVAROSession(ui, state), 0);
  const auto start = clock.Now();
  // The operator interrupts once the search has gone on for a while.
  constexpr auto kSearching = std::chrono::milliseconds(300);
  std::function<void()> later = [&] {
    if (clock.Now() - start < kSearching) return ui.Post(later);
    EXPECT_TRUE(MenuDimmed(res::menu::kStart)) << "only the interrupt while searching";
    EXPECT_EQ(ui.UserMenu(state.panels.menuHandle, res::menu::kInterrupt), ui::kOk);
  };
  ui.Post(later);
  EXPECT_EQ(scope::ActivateSampling(ui, state, 4, state.config.chan_num), scope::kInterrupted);
  EXPECT_GE(clock.Now() - start, kSearching);
  EXPECT_FALSE(MenuDimmed(res::menu::kStart));
  EXPECT_EQ(state.VAROX_start.load(), 1);
  // The link is left in step: the next session's queries are answered.
  measure::CloseVAROSession(ui, state, 0);
  ASSERT_EQ(measure::InitVAROSession(ui, state), 0);
  EXPECT_EQ(state.VAROX_open.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(Links, NeverTriggersOverLink, ::testing::Values(Route::Pty, Route::Tcp),
                         RouteName);

/// A continuous run with the value trigger on. The simulator's Utrms1 follows its own
/// time: it starts near 229.68 V and rises above 229.9 V within its first seconds, so
/// the first readings fall below 229.8 V and the later ones do not.
class ValueTriggerOverLink : public CaptureOverLink {
 protected:
  void SetUp() override {
    CaptureOverLink::SetUp();
    ui.SetMenuAttr(state.panels.menuHandle, res::menu::kSampling, ui::MenuAttr::Checked, 0);
    state.sample = 0;
  }
  bool ServeUntil(const std::function<bool()>& done) { return run_test::ServeUntil(ui, done); }
  std::vector<std::string> TableLines(const std::string& starting) { return run_test::TableLines(ui, state, starting); }
};

TEST_P(ValueTriggerOverLink, EachCrossingReadingIsCapturedAndRetrievedAndTheRunGoesOn) {
  state.as_param.duration_limited = 1;
  state.as_param.dur_sec = 10;
  constexpr double kLevel = 229.8;
  const int main = state.panels.panelHandle;
  ui.SetValue(main, res::main_panel::kTrigger, 1);
  ui.SetValue(main, res::main_panel::kTriggerAbove, 0);
  ui.SetValue(main, res::main_panel::kTriggerLevel, kLevel);
  ASSERT_EQ(measure::InitVAROSession(ui, state), 0);
  Window(-0.002, 0.003);
  ASSERT_EQ(measure::StartMeasure(ui, state), 0);
  ASSERT_TRUE(ServeUntil([&] { return state.VAROX_open.load() == 0; })) << "the run ended";
  EXPECT_EQ(state.functionID, 0);

  const std::vector<std::string> files = TableLines("File:");
  ASSERT_FALSE(files.empty());
  EXPECT_EQ(TableLines("Waveforms received. ").size(), files.size());
  ASSERT_FALSE(state.retrieval.items.empty());
  const std::size_t rows = static_cast<std::size_t>(state.retrieval.items[0].window.count()) +
                           (state.as_param.header_line ? 2 : 1);
  for (std::size_t n = 0; n < files.size(); ++n) {
    const fs::path samples = dir / ("run_" + std::to_string(n) + "smp.txt");
    EXPECT_EQ(files[n], "File:" + samples.string());
    EXPECT_EQ(run_test::Lines(samples).size(), rows) << samples;
  }
  ExpectAllReceived(dir / ("run_" + std::to_string(files.size() - 1) + "smp.txt"));
  // The run's twenty readings of 0.5 s are the captured ones and the logged ones, none of
  // the logged below the level.
  std::vector<std::string> logged;
  for (const std::string& row : run_test::TableRows(ui, state))
    if (std::isdigit(static_cast<unsigned char>(row[0]))) logged.push_back(row);
  ASSERT_EQ(logged.size() + files.size(), 20u);
  for (const std::string& row : logged) EXPECT_GE(std::stod(row.substr(2 * measure::kColumnWidth)), kLevel) << row;
  run_test::ExpectLogHolds(run_test::LoggedRows({dir / "run_0.txt"}), logged);
  EXPECT_EQ(ui::GetS(ui, main, res::main_panel::kFileName), (dir / "run_0.txt").string());
}

INSTANTIATE_TEST_SUITE_P(Links, ValueTriggerOverLink, ::testing::Values(Route::Pty, Route::Tcp), RouteName);

}  // namespace
