/*
 * Brings the dialog into line with the chosen measuring mode. ValueChanged empties the signal
 * selection; Commit leaves one measurement tab usable, recomputes the channel table for VARO8
 * transients, and sets the auto-range switches and the mode's wiring control. Dependent controls
 * are updated by sending them the event a user's change would cause, so their own handlers do the
 * work.
 */
#include "config/mode_page.h"

#include "config/catalogue.h"
#include "config/channels.h"
#include "config/signal_list.h"
#include "config/signal_panel.h"
#include "config/wiring_page.h"
#include "resources/quenda_uir.h"
#include "shell/ui/control_values.h"

namespace config {

int cbMode(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int) {
  state::ConfigState& c = s.config;
  if (event == ui::Event::ValueChanged) {
    c.signals = state::SignalList{};
    ShowSignalList(ui, s);
    InsertTrigAttr(ui, s);
  }
  if (event != ui::Event::Commit) return 0;
  const int mode = GetI(ui, panel, control);
  const bool v8 = s.as_param.model == state::kModelVaro8;
  // The mode value doubles as the tab index, except for transients, which have two pages: tab 5 on
  // a VARO8 and tab 4 on other models.
  const int tab = mode == kModeTransient ? (v8 ? 5 : 4) : mode;
  for (int i = 0; i < 6; ++i) ui.SetTabPageDimmed(panel, res::meas::kTab, i, i != tab);
  ui.SetActiveTabPage(panel, res::meas::kTab, tab);

  const int pn = s.panels.panelMeasN;
  if (mode == kModeTransient && v8) {
    // The wiring comes from the normal mode's page, and the table must be filled before
    // PrepareEvalV8 receives it.
    ComputeChannelTable(s.as_param.model, c.rchan_num, c.chan_num, GetI(ui, pn, res::meas_n::kWire),
                        GetI(ui, pn, res::meas_n::kAron), GetI(ui, pn, res::meas_n::kWire2),
                        GetI(ui, pn, res::meas_n::kAron2), c.chnl);
    PrepareEvalV8(ui, s.panels.panelTransV8, c.rchan_num, c.chan_num, c.chnl);
  }
  const bool harmonic = mode == kModeCE || mode == kModeH100;
  const int pr = s.panels.panelRanges;
  const int autos = c.rchan_num == 1 ? 1 : 4;
  for (int k = 1; k <= autos; ++k) {
    for (int sw : {res::ranges::CurrentAuto(k), res::ranges::VoltageAuto(k)}) {
      // The harmonic modes dim the switch itself. Its Commit is sent in every mode, so that its
      // handler sets the state of the range choice again.
      ui.SetAttr(pr, sw, ui::Attr::Dimmed, harmonic ? 1 : 0);
      ui.CallCtrlCallback(pr, sw, ui::Event::Commit, 0, 0);
    }
  }
  struct WiringPage {
    int panel, wire, wire2;
  };
  WiringPage page{};
  if (mode == kModeNormal) page = {pn, res::meas_n::kWire, res::meas_n::kWire2};
  if (mode == kModeH100) {
    page = {s.panels.panelMeasH100, res::meas_h100::kWire, res::meas_h100::kWire2};
  }
  if (mode == kModeTransient && !v8) page = {s.panels.panelMeasT, res::meas_t::kWire, 0};
  // No page was chosen, as in CE mode or for VARO8 transients, so there is no wiring control to
  // refresh.
  if (page.panel == 0) return 0;
  // Starts at 1 so that the control counts as visible if the attribute read leaves the variable
  // untouched.
  ui::Value visible = 1;
  ui.GetAttr(page.panel, page.wire, ui::Attr::Visible, &visible);
  if (std::get_if<int>(&visible) && std::get<int>(visible)) {
    ui.CallCtrlCallback(page.panel, page.wire, ui::Event::ValueChanged, 0, 0);
  }
  // The plain transient page has wire2 = 0 and never gets here; the other pages need more than
  // four measuring channels.
  if (page.wire2 && c.rchan_num > 4) {
    ui.CallCtrlCallback(page.panel, page.wire2, ui::Event::ValueChanged, 0, 0);
  }
  ui.SetAttr(page.panel, page.wire, ui::Attr::Visible, c.rchan_num == 1 ? 0 : 1);
  return 0;
}

}  // namespace config
