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
#include "tests/support/sim_child.h"
#include "visa/visa_config.h"

namespace {

namespace fs = std::filesystem;
using run_test::Lines;

/// The system clock, except that fixed waits of 50 ms or more (the settling time after
/// a device clear) pass after 20 ms of real time: the peer gets a moment, the test no
/// seconds.
class ShortWaitClock final : public base::Clock {
 public:
  ShortWaitClock() { MarkStart(); }
  TimePoint Now() const override {
    std::lock_guard lock(mutex_);
    return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now()) + ahead_;
  }
  WallTime WallNow() const override {
    std::lock_guard lock(mutex_);
    return std::chrono::time_point_cast<Duration>(std::chrono::system_clock::now()) + ahead_;
  }
  void SleepUntil(TimePoint t) override {
    Duration d = t - Now();
    if (d <= Duration::zero()) return;
    if (d >= std::chrono::milliseconds(50)) {
      std::lock_guard lock(mutex_);
      ahead_ += d - std::chrono::milliseconds(20);
      d = std::chrono::milliseconds(20);
    }
    std::this_thread::sleep_for(d);
  }

 private:
  mutable std::mutex mutex_;
  Duration ahead_{0};
};

enum class Route { Pty, Tcp };

class RunOverLink : public ::testing::TestWithParam<Route> {
 protected:
  void SetUp() override {
    work = std::make_unique<run_test::WorkDir>("quenda_link");
    dir = work->path();
    ASSERT_FALSE(dir.empty());
    op.SetFailHandler([](const std::string& failure) { ADD_FAILURE() << failure; });
    ui.SetWaitMode(ui::WaitMode::Headless);
    // 0.5 s cycles last 5 ms.
    std::vector<std::string> args = {"--time-scale", "0.01"};
    if (GetParam() == Route::Pty) {
      args.insert(args.end(), {"--pty", (dir / "tty").string()});
    } else {
      args.insert(args.end(), {"--tcp", "0"});
    }
    sim = std::make_unique<test_support::SimChild>(QUENDA_SIM_PATH, args);
    const std::string target =
        GetParam() == Route::Pty ? (dir / "tty").string() : sim->TcpTarget();
    ASSERT_FALSE(target.empty()) << sim->banner();
    visa::ResetForTests();
    visa::SetClock(clock);
    visa::LoadAliasText("ASRL1::INSTR = " + target + "\n");
    run_test::PrepareSession(ui, state, dir);
  }
  void TearDown() override {
    if (state.VAROX_open.load() == 1) measure::CloseVAROSession(ui, state, 0);
    visa::ResetForTests();
    sim.reset();
    work.reset();
    EXPECT_EQ(op.Report(), "");
  }

  void Init() { ASSERT_EQ(measure::InitVAROSession(ui, state), 0); }

  void RunToEnd() { run_test::RunToEnd(ui, state); }

  fs::path File(int n) const { return dir / ("run_" + std::to_string(n) + ".txt"); }

  ShortWaitClock clock;
  ui::ScriptedOperator op;
  ui::Ui ui{clock, op};
  state::State state;
  std::unique_ptr<test_support::SimChild> sim;
  std::unique_ptr<run_test::WorkDir> work;
  fs::path dir;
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
  // Real readings come every 5 ms; give them a bounded while.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (run_test::TableRows(ui, state).size() < 4 && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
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

INSTANTIATE_TEST_SUITE_P(Links, RunOverLink, ::testing::Values(Route::Pty, Route::Tcp),
                         [](const auto& info) {
                           return std::string(info.param == Route::Pty ? "Pty" : "Tcp");
                         });

}  // namespace
