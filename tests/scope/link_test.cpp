// A capture and its retrieval against quenda-sim as a child process, over a
// pseudo-terminal and over TCP: the long block of samples comes through the real serial
// and socket paths, with line feeds among its bytes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "measure/session_close.h"
#include "measure/session_init.h"
#include "resources/quenda_uir.h"
#include "scope/capture.h"
#include "shell/ui/headless.h"
#include "tests/measure_run/run_fixture.h"
#include "tests/support/sim_child.h"
#include "visa/visa_config.h"

namespace {

namespace fs = std::filesystem;
namespace d = res::davail;

enum class Route { Pty, Tcp };

class CaptureOverLink : public ::testing::TestWithParam<Route> {
 protected:
  void SetUp() override {
    work = std::make_unique<run_test::WorkDir>("quenda_scope_link");
    dir = work->path();
    ASSERT_FALSE(dir.empty());
    op.SetFailHandler([](const std::string& failure) { ADD_FAILURE() << failure; });
    ui.SetWaitMode(ui::WaitMode::Headless);
    std::vector<std::string> args = {"--time-scale", "0.01", "--transient-delay-ms", "100"};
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
  void Retrieve(double start, double stop) {
    const int p = state.panels.panelDAvail;
    for (int f : {d::kStartA, d::kStopA}) {
      ui.SetAttr(p, f, ui::Attr::Min, -1e9);
      ui.SetAttr(p, f, ui::Attr::Max, 1e9);
    }
    ui.SetValue(p, d::kStartA, start);
    ui.SetValue(p, d::kStopA, stop);
    ui.SetValue(state.panels.panelHandle, res::main_panel::kFileName, (dir / "samples.txt").string());
    ASSERT_EQ(ui.CallCtrlCallback(p, d::kRetrieve, ui::Event::Commit, 0, 0), 0);
  }
  void ExpectAllReceived() {
    const state::Retrieval& r = state.retrieval;
    ASSERT_EQ(r.items.size(), 3u);
    std::int64_t total = 0;
    for (const state::PlotItem& item : r.items) {
      EXPECT_EQ(item.received, item.window.count());
      total += item.received;
    }
    EXPECT_EQ(static_cast<std::int64_t>(r.psamples.size()), total);
    EXPECT_EQ(run_test::Lines(dir / "samples.txt").size(),
              static_cast<std::size_t>(r.items[0].window.count()) + (state.as_param.header_line ? 2 : 1));
  }

  base::Clock& clock = base::SystemClockInstance();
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
  state.as_param.mode = 4;
  std::ofstream(dir / "setting.cfg") << "2\n\n" << (dir / "run") << "\n\n"
                                     << "SYST:LANG SHORT;*OPC?\nCYCL 0.500000;*OPC?\n"
                                     << "MODE 4;*OPC?\nFRMT PACKED;*OPC?\n";
  ASSERT_EQ(measure::InitVAROSession(ui, state), 0);
  ASSERT_EQ(scope::ActivateSampling(ui, state, 4, state.config.chan_num), 0);
  EXPECT_LT(state.wbuf.window[0], 0);
  Retrieve(-0.001, 0.001);
  ExpectAllReceived();
}

INSTANTIATE_TEST_SUITE_P(Links, CaptureOverLink, ::testing::Values(Route::Pty, Route::Tcp),
                         [](const auto& info) { return std::string(info.param == Route::Pty ? "Pty" : "Tcp"); });

}  // namespace
