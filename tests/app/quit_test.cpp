// Quitting hands a connected analyzer back to its front panel, against the simulated
// VARO4 behind the first serial port.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/startup.h"
#include "base/clock.h"
#include "driver/ortellVAROX.h"
#include "resources/quenda_uir.h"
#include "shell/ui/headless.h"
#include "sim/analyzer.h"
#include "visa/visa_config.h"

namespace {

class Quit : public ::testing::Test {
 protected:
  void SetUp() override {
    visa::ResetForTests();
    visa::SetClock(clock);
    visa::LoadAliasText("ASRL1::INSTR = sim:VARO4\n");
    ASSERT_EQ(app::StartQuenda(ui, state), 0);
    ui.RemovePopup(state.panels.panelPar2);
  }
  void TearDown() override { visa::ResetForTests(); }

  // Opens the session as a session start leaves it: remote, SHORT, measuring.
  void Connect() {
    state.varox = std::make_unique<driver::ortellVAROX>(clock);
    ViSession vi = 0;
    ASSERT_GE(state.varox->VAROX_init(driver::kSerial, 1, 1, 115200, 0, 0, &vi, 0), 0);
    state.id = vi;
    ASSERT_GE(state.varox->VAROX_changeLanguage(vi, driver::kShort), 0);
    analyzer = visa::SimAnalyzer("ASRL1::INSTR");
    ASSERT_NE(analyzer, nullptr);
    ASSERT_EQ(Ask("LANG?\n").substr(0, 5), "SHORT");
    ASSERT_GE(state.varox->VAROX_writeInstrData(vi, "CONT ON\n"), 0);
    state.VAROX_open = 1;
    ui.SetValue(state.panels.panelHandle, res::main_panel::kConnectionLed, 1);
    ASSERT_TRUE(analyzer->Continuous());
    ASSERT_NE(analyzer->Remote(), sim::RemoteState::Local);
  }

  // Straight to the analyzer, past the closed session.
  std::string Ask(const char* query) {
    analyzer->Write(query);
    clock.Advance(std::chrono::seconds(1));
    return analyzer->Read(64, clock.Now());
  }

  int Led() {
    int on = -1;
    ui.GetInt(state.panels.panelHandle, res::main_panel::kConnectionLed, &on);
    return on;
  }

  ui::Headless headless;
  base::FakeClock& clock = headless.clock;
  ui::ScriptedOperator& op = headless.op;
  ui::Ui& ui = headless.ui;
  state::State state;
  sim::Analyzer* analyzer = nullptr;
};

TEST_F(Quit, LeavesAConnectedAnalyzerLocalWithContinuousOffAndScpi) {
  Connect();
  const int main_panel = state.panels.panelHandle;
  app::CALLQUIT(ui, state, state.panels.menuHandle, res::menu::kQuit, main_panel);
  EXPECT_EQ(state.VAROX_open.load(), 0);
  EXPECT_FALSE(analyzer->Continuous());
  EXPECT_EQ(analyzer->Remote(), sim::RemoteState::Local);
  EXPECT_EQ(Ask("SYST:LANG?\n").substr(0, 4), "SCPI");
  EXPECT_FALSE(ui.ViewPanel(main_panel).has_value());
}

TEST_F(Quit, WithoutASessionNothingIsSent) {
  Connect();
  state.VAROX_open = 0;  // the session was closed by the operator before
  app::CALLQUIT(ui, state, state.panels.menuHandle, res::menu::kQuit, state.panels.panelHandle);
  EXPECT_TRUE(analyzer->Continuous());
  EXPECT_NE(analyzer->Remote(), sim::RemoteState::Local);
}

TEST_F(Quit, SwitchesTheConnectionIndicatorOff) {
  Connect();
  ASSERT_EQ(Led(), 1);
  // The panel survives a quit that is run as a plain call on another panel.
  app::CALLQUIT(ui, state, state.panels.menuHandle, res::menu::kQuit, state.panels.panelStatus);
  EXPECT_EQ(Led(), 0);
}

TEST_F(Quit, ASilentAnalyzerDoesNotStopTheProgramEnding) {
  Connect();
  sim::Faults silent;
  silent.silent = true;
  analyzer->SetFaults(silent);
  op.SetLogOnly(true);  // the driver may report what failed
  const int main_panel = state.panels.panelHandle;
  ui.Post([&] { ui.UserMenu(state.panels.menuHandle, res::menu::kQuit); });
  EXPECT_EQ(ui.RunUserInterface(), 0);
  EXPECT_EQ(state.VAROX_open.load(), 0);
  EXPECT_FALSE(ui.ViewPanel(main_panel).has_value());
}

}  // namespace
