// Whole runs against quenda-sim as a child process, over a pseudo-terminal and over
// TCP: the real serial and socket paths, on the system clock with fast cycles.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "measure/run.h"
#include "measure/session_close.h"
#include "measure/session_init.h"
#include "shell/ui/headless.h"
#include "tests/measure_run/run_fixture.h"
#include "tests/support/fast_clock.h"
#include "tests/support/sim_child.h"
#include "visa/visa_config.h"

namespace {

namespace fs = std::filesystem;
using run_test::Lines;

enum class Route { Pty, Tcp };

std::string RouteName(Route route) { return route == Route::Pty ? "Pty" : "Tcp"; }

/// The run's route, and faults of the simulator from a reading on ("N=fault").
class RunOverLinkBase {
 protected:
  void SetUpLink(Route route, const std::vector<std::string>& fault_after = {}) {
    work = std::make_unique<run_test::WorkDir>("quenda_link");
    dir = work->path();
    ASSERT_FALSE(dir.empty());
    op.SetFailHandler([](const std::string& failure) { ADD_FAILURE() << failure; });
    ui.SetWaitMode(ui::WaitMode::Headless);
    // 0.5 s cycles last 5 ms.
    std::vector<std::string> args = {"--time-scale", "0.01", "--log", (dir / "sim.log").string()};
    for (const std::string& f : fault_after) args.insert(args.end(), {"--fault-after", f});
    if (route == Route::Pty) {
      args.insert(args.end(), {"--pty", (dir / "tty").string()});
    } else {
      args.insert(args.end(), {"--tcp", "0"});
    }
    sim = std::make_unique<test_support::SimChild>(QUENDA_SIM_PATH, args);
    const std::string target = route == Route::Pty ? (dir / "tty").string() : sim->TcpTarget();
    ASSERT_FALSE(target.empty()) << sim->banner();
    visa::ResetForTests();
    visa::SetClock(clock);
    visa::LoadAliasText("ASRL1::INSTR = " + target + "\n");
    run_test::PrepareSession(ui, state, dir);
  }
  void TearDownLink() {
    if (state.VAROX_open.load() == 1 || state.functionID != 0) measure::CloseVAROSession(ui, state, 0);
    visa::ResetForTests();
    sim.reset();
    work.reset();
    EXPECT_EQ(op.Report(), "");
  }

  void Init() { ASSERT_EQ(measure::InitVAROSession(ui, state), 0); }

  void RunToEnd() { run_test::RunToEnd(ui, state); }

  fs::path File(int n) const { return dir / ("run_" + std::to_string(n) + ".txt"); }

  /// The last command line the simulator received (device clears, which it logs as they
  /// come on their own path, left out). It writes its log on its own time: waits
  /// (bounded) for `expected`.
  std::string LastCommand(const std::string& expected) const {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::string last;
    do {
      for (const std::string& line : Lines(dir / "sim.log")) {
        std::string command = line.substr(std::min(line.find("] ") + 2, line.size()));
        // What a line starts with before its command (the filler of a clear) is skipped.
        command.erase(0, command.find_first_not_of(std::string(" \0", 2)));
        if (command != "<device clear>") last = command;
      }
      if (last == expected) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < give_up);
    return last;
  }

  test_support::FastClock clock;
  ui::ScriptedOperator op;
  run_test::UiThreadOperator popups_on_ui_thread{op};
  ui::Ui ui{clock, popups_on_ui_thread};
  state::State state;
  std::unique_ptr<test_support::SimChild> sim;
  std::unique_ptr<run_test::WorkDir> work;
  fs::path dir;
};

class RunOverLink : public RunOverLinkBase, public ::testing::TestWithParam<Route> {
 protected:
  void SetUp() override { SetUpLink(GetParam()); }
  void TearDown() override { TearDownLink(); }
};

TEST_P(RunOverLink, ContinuationFilesEveryThreeLinesThenAReopenRightAfter) {
  state.as_param.duration_limited = 1;
  state.as_param.dur_sec = 4;  // 8 readings
  state.as_param.lines_per_file = 3;
  Init();
  RunToEnd();
  run_test::ExpectRowsMirrorTable(ui, state, {File(0), File(1), File(2)}, 8);
  EXPECT_EQ(Lines(File(0)).size(), 3u);
  EXPECT_EQ(Lines(File(1)).size(), 4u);
  EXPECT_EQ(Lines(File(2)).size(), 4u);
  EXPECT_FALSE(fs::exists(File(3)));

  // A session opened straight after a run that ended by itself; its run goes on
  // with the next free file number.
  state.as_param.lines_per_file = 1000;
  state.as_param.dur_sec = 1;
  Init();
  RunToEnd();
  run_test::ExpectRowsMirrorTable(ui, state, {File(3)}, 2);
}

TEST_P(RunOverLink, OperatorStopKeepsEveryRowAndTheNextSessionOpens) {
  Init();
  ASSERT_EQ(measure::StartMeasure(ui, state), 0);
  ASSERT_TRUE(run_test::WaitForRows(ui, state, 4));
  measure::cbCloseSession(ui, state);
  EXPECT_EQ(state.functionID, 0);
  EXPECT_EQ(state.VAROX_open.load(), 0);
  const std::size_t rows = run_test::TableRows(ui, state).size();
  EXPECT_GE(rows, 4u);
  run_test::ExpectRowsMirrorTable(ui, state, {File(0)}, rows);

  state.as_param.data_file = 1;
  Init();
  EXPECT_EQ(state.VAROX_open.load(), 1);
}

class CorruptOverLink : public RunOverLinkBase, public ::testing::TestWithParam<Route> {
 protected:
  void SetUp() override { SetUpLink(GetParam(), {"6=bad-length-digits"}); }
  void TearDown() override { TearDownLink(); }
};

TEST_P(CorruptOverLink, AHeaderEndsTheStreamingRunAndTheCloseStopsTheStream) {
  Init();
  // The analyzer streams on after the damaged reply: the reader gives up on it within
  // its bounded drain, and the run ends with the reader's code.
  op.ExpectMessage("Error",  // -4: bad digit count
                   "No return data\nError fffffffc\nA block header's length was not a number: the reply was "
                   "garbled: check the baud rate, the flow control and the cable.");
  RunToEnd();
  run_test::ExpectRowsMirrorTable(ui, state, {File(0)}, 5);
  EXPECT_EQ(LastCommand("CONT OFF;:GTL"), "CONT OFF;:GTL");
}

class LostOverLink : public RunOverLinkBase, public ::testing::TestWithParam<Route> {
 protected:
  void SetUp() override { SetUpLink(GetParam(), {"6=drop-after=0"}); }
  void TearDown() override { TearDownLink(); }
};

// The analyzer goes away in the middle of a run: the reader stops at once and says the
// connection was closed, over a socket as over a serial line, instead of waiting out
// its limit and calling it a time-out.
TEST_P(LostOverLink, TheRunEndsAtOnceSayingTheConnectionWasClosed) {
  Init();
  op.ExpectMessage("Error", "No return data\nError ", ui::Match::Substring);
  op.ExpectMessage("Error", "Cannot clear device", ui::Match::Substring);
  const base::Clock::TimePoint start = clock.Now();
  RunToEnd();
  EXPECT_LT(clock.Now() - start, std::chrono::seconds(10)) << "the loss was waited out";
  std::string shown;
  for (const auto& popup : op.Seen()) shown += popup.text + "\n";
  EXPECT_NE(shown.find("The connection was closed by the analyzer"), std::string::npos) << shown;
}

INSTANTIATE_TEST_SUITE_P(Links, LostOverLink, ::testing::Values(Route::Pty, Route::Tcp),
                         [](const auto& info) { return RouteName(info.param); });
INSTANTIATE_TEST_SUITE_P(Links, RunOverLink, ::testing::Values(Route::Pty, Route::Tcp),
                         [](const auto& info) { return RouteName(info.param); });
INSTANTIATE_TEST_SUITE_P(Links, CorruptOverLink, ::testing::Values(Route::Pty, Route::Tcp),
                         [](const auto& info) { return RouteName(info.param); });

class ExitOverLink : public RunOverLinkBase,
                     public ::testing::TestWithParam<std::tuple<Route, run_test::Exit>> {
 protected:
  void SetUp() override { SetUpLink(std::get<0>(GetParam())); }
  void TearDown() override { TearDownLink(); }
};

TEST_P(ExitOverLink, EndsTheRunWithEveryRowLoggedAndTheAnalyzerLocal) {
  Init();
  ASSERT_EQ(measure::StartMeasure(ui, state), 0);
  ASSERT_TRUE(run_test::WaitForRows(ui, state, 4));
  const std::vector<std::string> before = run_test::ExitDuringRun(ui, state, std::get<1>(GetParam()));
  // A fast run may have gone on to continuation files before the exit came.
  run_test::ExpectLogHolds(run_test::LoggedRows(run_test::RunFiles(dir)), before);
  EXPECT_EQ(LastCommand("CONT OFF;:GTL"), "CONT OFF;:GTL");
}

INSTANTIATE_TEST_SUITE_P(
    Links, ExitOverLink,
    ::testing::Combine(::testing::Values(Route::Pty, Route::Tcp),
                       ::testing::Values(run_test::Exit::CloseWindow, run_test::Exit::Quit)),
    [](const auto& info) {
      return RouteName(std::get<0>(info.param)) +
             run_test::ExitName(::testing::TestParamInfo<run_test::Exit>(std::get<1>(info.param), 0));
    });

}  // namespace
