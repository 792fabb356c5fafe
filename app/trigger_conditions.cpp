#include "app/trigger_conditions.h"

#include "resources/quenda_uir.h"

namespace app {
namespace {

// Pages of the parameters dialog's tab control, in the order start-up attaches them.
constexpr int kMeasurementPage = 2;
// Ranges, inputs/outputs, formula, logging parameters, start/stop.
constexpr int kOtherPages[] = {1, 3, 4, 5, 6};

void OtherPagesDimmed(ui::Ui& ui, const state::State& s, bool dimmed) {
  for (int page : kOtherPages) ui.SetTabPageDimmed(s.panels.panelPar2, res::par2::kTab, page, dimmed);
}

}  // namespace

void cbTriggerCond(ui::Ui& ui, state::State& s) {
  const state::Panels& p = s.panels;
  s.config.transient_only = 1;
  ui.SetActiveTabPage(p.panelPar2, res::par2::kTab, kMeasurementPage);
  OtherPagesDimmed(ui, s, true);
  ui.SetTabPageDimmed(p.panelPar2, res::par2::kTab, kMeasurementPage, false);
  ui.SetAttr(p.panelMeas, res::meas::kMode, ui::Attr::Dimmed, 1);
  ui.InstallPopup(p.panelPar2);
}

void EndTriggerConditions(ui::Ui& ui, state::State& s) {
  if (!s.config.transient_only) return;
  s.config.transient_only = 0;
  ui.SetAttr(s.panels.panelMeas, res::meas::kMode, ui::Attr::Dimmed, 0);
  // The command is offered only once an analyzer was found, when every page is usable.
  OtherPagesDimmed(ui, s, false);
}

}  // namespace app
