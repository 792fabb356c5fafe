/*
 * Edits the extended trigger settings of two groups through one shared dialog. Choosing
 * kSyncExtended in a group's sync control loads that group's record into the dialog and notes the
 * group in s.group. OK uses s.group to decide which record receives the values, so opening must
 * come before OK.
 */
#include "scope/xtrig.h"

#include "resources/quenda_uir.h"
#include "shell/ui/control_values.h"

namespace scope {
namespace {

namespace x = res::xtrig;

// Returns a reference into the configuration, so writing through it changes the settings directly.
// Any group other than 0 means B.
state::XTrig& RecordOf(state::State& s, int group) {
  return group == 0 ? s.config.xtrig_A : s.config.xtrig_B;
}

int OnSync(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int group) {
  if (event != ui::Event::Commit || ui::GetI(ui, panel, control) != kSyncExtended) return 0;
  // The VARO8 offers no "X"; a value that says so anyway opens nothing.
  if (s.as_param.model != state::kModelVaro8) {
    const int dialog = s.panels.panelXTrig;
    ui.InstallPopup(dialog);
    if (group == 0) ui.SetActivePanel(dialog);
    // Both groups share the dialog, so it must be filled at each opening; otherwise it would still
    // show the other group's values or entries given up by a cancel.
    SetTrigerParameter(ui, s, group);
  }
  s.group = group;
  return 0;
}

}  // namespace

void SetTrigerParameter(ui::Ui& ui, state::State& s, int group) {
  const state::XTrig& r = RecordOf(s, group);
  const int p = s.panels.panelXTrig;
  ui.SetValue(p, x::kTrde, r.de);
  ui.SetValue(p, x::kTrdf, r.df);
  ui.SetValue(p, x::kTrdl, static_cast<double>(r.dl));
  ui.SetValue(p, x::kTrdh, static_cast<double>(r.dh));
}

// Takes the controls' values as they are, without a range check.
void GetTrigerParameter(ui::Ui& ui, state::State& s, int group) {
  state::XTrig& r = RecordOf(s, group);
  const int p = s.panels.panelXTrig;
  r.de = ui::GetI(ui, p, x::kTrde);
  r.df = ui::GetI(ui, p, x::kTrdf);
  r.dl = ui::GetF(ui, p, x::kTrdl);
  r.dh = ui::GetF(ui, p, x::kTrdh);
}

int cbSync_A(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int) {
  return OnSync(ui, s, panel, control, event, 0);
}

int cbSync_B(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int) {
  return OnSync(ui, s, panel, control, event, 1);
}

int cbXtrigOK(ui::Ui& ui, state::State& s, int, int, ui::Event event, int, int) {
  if (event != ui::Event::Commit) return 0;
  GetTrigerParameter(ui, s, s.group);
  ui.RemovePopup(s.panels.panelXTrig);
  return 0;
}

// The record was not touched while the dialog was up, so closing it is all a cancel needs.
int cbXTrigCancel(ui::Ui& ui, state::State& s, int, int, ui::Event event, int, int) {
  if (event != ui::Event::Commit) return 0;
  ui.RemovePopup(s.panels.panelXTrig);
  return 0;
}

}  // namespace scope
