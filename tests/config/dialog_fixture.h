/*
 * Starts the program's panels on a headless user interface and gives the configuration tests
 * shared ways to set up a model, confirm the dialog and read controls back. SetUp moves the
 * process into a scratch directory before start-up, so files written under relative names, such as
 * setting.cfg, land there, and TearDown undoes this in reverse. A test usually calls UseModel
 * first, then sets controls, then calls Confirm and inspects the shared state object and the
 * panels. UseModel has to precede the control settings because it refills the mode and wiring
 * lists.
 */
#pragma once
// The whole program's panels on the headless runtime, in a scratch working directory,
// with the model and the choices a discovery would leave.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>

#include "app/startup.h"
#include "config/dialog.h"
#include "resources/quenda_uir.h"
#include "shell/ui/headless.h"

namespace config {

class Dialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side apart. Tests within one process
    // share the path, so the removal in TearDown is what gives the next one an empty directory.
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("config_dialog_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    ASSERT_EQ(app::StartQuenda(ui, state), 0);
    RegisterConfigCallbacks(ui, state);
  }
  void TearDown() override {
    EXPECT_TRUE(op.Clean()) << op.Report();
    // The process steps out of the scratch directory before deleting it, so its working directory
    // does not vanish beneath it.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }

  // Channel counts follow the model: 1 and 1 for kModelVaro1, 4 and 14 for kModelVaro4, 8 and 17
  // for any other value.
  void UseModel(int model) {
    state.as_param.model = model;
    state.config.rchan_num =
        model == state::kModelVaro1 ? 1 : (model == state::kModelVaro4 ? 4 : 8);
    state.config.chan_num =
        model == state::kModelVaro1 ? 1 : (model == state::kModelVaro4 ? 14 : 17);
    // The modes a discovery offers for an analyzer with every option.
    const int p = state.panels.panelMeas;
    ui.ClearList(p, res::meas::kMode);
    const char* names[] = {"Norm", "CE-Harm", "Flicker", "Harm100", "Trans."};
    for (int m = 0; m < 5; ++m) ui.InsertItem(p, res::meas::kMode, -1, names[m], m);
    // ...and the wiring codes it reports.
    const std::pair<int, int> rings[] = {{state.panels.panelMeasN, res::meas_n::kWire},
                                         {state.panels.panelMeasN, res::meas_n::kWire2},
                                         {state.panels.panelMeasH100, res::meas_h100::kWire},
                                         {state.panels.panelMeasH100, res::meas_h100::kWire2},
                                         {state.panels.panelMeasT, res::meas_t::kWire}};
    for (auto [panel, ring] : rings) {
      ui.ClearList(panel, ring);
      for (int code = 0; code <= 15; ++code) {
        ui.InsertItem(panel, ring, -1, "code " + std::to_string(code), code);
      }
    }
  }
  // Returns what the OK button's callback returns: the tests expect 0 when the settings are taken
  // and -1 when the confirmation is refused.
  int Confirm(int mode) {
    ui.SetValue(state.panels.panelMeas, res::meas::kMode, mode);
    return ui.CallCtrlCallback(state.panels.panelPar2, res::par2::kOk, ui::Event::Commit, 0, 0);
  }
  int MenuInt(int item, ui::MenuAttr attr) {
    ui::Value v = 0;
    ui.GetMenuAttr(state.panels.menuHandle, item, attr, &v);
    return std::get<int>(v);
  }
  bool Dimmed(int panel, int control) {
    ui::Value v = 0;
    ui.GetAttr(panel, control, ui::Attr::Dimmed, &v);
    return std::get<int>(v) != 0;
  }
  bool DialogUp() {
    const auto view = ui.ViewPanel(state.panels.panelPar2);
    return view && view->popup;
  }
  int ActiveTab() {
    int tab = -1;
    ui.GetActiveTabPage(state.panels.panelPar2, res::par2::kTab, &tab);
    return tab;
  }
  /// The dialog's tab index of `page`, -1 when it is none of the dialog's pages.
  int TabOf(int page) {
    const auto tab = ui.ViewControl(state.panels.panelPar2, res::par2::kTab);
    for (std::size_t i = 0; i < tab->tab_pages.size(); ++i)
      if (tab->tab_pages[i] == page) return static_cast<int>(i);
    return -1;
  }
  int Count(int panel, int control) {
    int n = -1;
    ui.ItemCount(panel, control, &n);
    return n;
  }

  // The two references below bind to members of this object, so it must stay declared before them.
  ui::Headless headless;
  ui::ScriptedOperator& op = headless.op;
  ui::Ui& ui = headless.ui;
  state::State state;
  std::filesystem::path dir_, old_;
};

}  // namespace config
