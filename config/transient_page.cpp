/*
 * Keeps the inputs of the transient pages consistent while they are edited and reads their trigger
 * conditions into the records. TakeTransientPage and TakeCondV8 serve both the confirming of the
 * whole dialog and SendTransientConditions, which stores the conditions, turns them into command
 * texts for the current model and sends these until one fails.
 */
#include "config/transient_page.h"

#include "config/settings.h"
#include "config/text_format.h"
#include "resources/quenda_uir.h"
#include "shell/ui/control_values.h"

namespace config {

namespace {

// Every input that belongs to group index 1, for cbWiringTr to dim together; one left out would
// stay usable while the group is off.
std::vector<int> TransientGroupB() {
  namespace t = res::meas_t;
  std::vector<int> ids = {t::Src(1),  t::Lia(1),     t::Lib(1),     t::Du(1),
                          t::Dt(1),   t::Dx(1),      t::Coupl(1),   t::Sync(1),
                          t::Filt(1), t::OrLabel(1), t::AndLabel(1)};
  for (int j = 0; j < 7; ++j) {
    ids.push_back(t::OrBox(1, j));
    ids.push_back(t::AndBox(1, j));
  }
  return ids;
}

// Box j becomes bit j, so boxes 0 and 2 ticked give 1 + 4 = 5. This relies on a box reading as 0
// or 1.
int Boxes(ui::Ui& ui, int panel, int (*id)(int, int), int g) {
  int mask = 0;
  for (int j = 0; j < 7; ++j) mask += GetI(ui, panel, id(g, j)) << j;
  return mask;
}

/// One group's transient condition fields from the VARO1/VARO4 page.
void TakeTransientGroup(ui::Ui& ui, int p, int g, state::MeasParamTrans& r) {
  namespace t = res::meas_t;
  const bool a = g == 0;
  (a ? r.or_a : r.or_b) = Boxes(ui, p, t::OrBox, g);
  (a ? r.and_a : r.and_b) = Boxes(ui, p, t::AndBox, g);
  (a ? r.src_a : r.src_b) = GetI(ui, p, t::Src(g));
  (a ? r.lia_a : r.lia_b) = GetF(ui, p, t::Lia(g));
  (a ? r.lib_a : r.lib_b) = GetF(ui, p, t::Lib(g));
  (a ? r.du_a : r.du_b) = GetF(ui, p, t::Du(g));
  (a ? r.dt_a : r.dt_b) = GetF(ui, p, t::Dt(g));
  (a ? r.dx_a : r.dx_b) = GetI(ui, p, t::Dx(g));
  (a ? r.filt_a : r.filt_b) = GetI(ui, p, t::Filt(g));
  (a ? r.sync_a : r.sync_b) = GetI(ui, p, t::Sync(g));
  (a ? r.coupl_a : r.coupl_b) = GetI(ui, p, t::Coupl(g));
}

}  // namespace

int cbWiringTr(ui::Ui& ui, state::State&, int panel, int, ui::Event event, int, int) {
  if (event == ui::Event::ValueChanged) {
    Dim(ui, panel, TransientGroupB(), GetI(ui, panel, res::meas_t::kWire) == 0);
  }
  return 0;
}

int cbAnd(ui::Ui& ui, state::State&, int panel, int control, ui::Event event, int, int) {
  if (event != ui::Event::Commit && event != ui::Event::ValueChanged) return 0;
  // Each channel's row spans ten control ids: an offset of 23 from the first row gives 23 / 10 + 1
  // = channel 3.
  const int k = (control - res::trans_v8::RowBase(1)) / 10 + 1;
  if (k < 1 || k > 8 || GetI(ui, panel, control) != 1) return 0;
  // A channel uses either its OR or its AND box: ticking one clears the other, while unticking
  // changes nothing else.
  const int other =
      control == res::trans_v8::AndBox(k) ? res::trans_v8::OrBox(k) : res::trans_v8::AndBox(k);
  ui.SetValue(panel, other, 0);
  return 0;
}

void TakeTransientPage(ui::Ui& ui, int p, int rchan_num, state::MeasParamTrans& r) {
  namespace t = res::meas_t;
  r.rec = GetF(ui, p, t::kRec), r.pre = GetI(ui, p, t::kPre), r.dur = GetF(ui, p, t::kDur);
  r.wire = GetI(ui, p, t::kWire);
  TakeTransientGroup(ui, p, 0, r);
  // The wiring just read decides this, by the same test that dims the group in cbWiringTr; when it
  // is 0, the b fields keep their earlier values.
  if (rchan_num > 1 && r.wire != 0) TakeTransientGroup(ui, p, 1, r);
}

state::CondV8 TakeCondV8(ui::Ui& ui, int p, int k) {
  namespace v = res::trans_v8;
  return {GetI(ui, p, v::Src(k)),   GetI(ui, p, v::Fun(k)), GetF(ui, p, v::Lib(k)),
          GetF(ui, p, v::Lia(k)),   GetF(ui, p, v::Dur(k)), GetI(ui, p, v::OrBox(k)),
          GetI(ui, p, v::AndBox(k))};
}

// The records are updated before anything is sent, so they hold the new conditions even when the
// result is -1. A VARO8 gets one command covering its channels, the other models one per group in
// use.
int SendTransientConditions(ui::Ui& ui, state::State& s) {
  state::ConfigState& c = s.config;
  std::vector<std::string> commands;
  if (s.as_param.model == state::kModelVaro8) {
    const int p = s.panels.panelTransV8;
    std::string cmd;
    for (int k = 1; k <= c.rchan_num && k <= state::kMaxChannels; ++k) {
      state::CondV8& r = c.condV8[static_cast<std::size_t>(k - 1)];
      r = TakeCondV8(ui, p, k);
      cmd += Format("TSRC%i %i;TFUN%i %i;TLIB%i %f;TLIA%i %f;TDUR%i %f;TOCR%i %i;TACR%i %i;",
                    {k, r.src, k, r.fun, k, r.lib, k, r.lia, k, r.dur, k, r.or_, k, r.and_});
    }
    commands.push_back(cmd + ";TCTL 0;*OPC?\n");
  } else {
    state::MeasParamTrans& r = c.meas_paramTrans;
    TakeTransientPage(ui, s.panels.panelMeasT, c.rchan_num, r);
    commands.push_back(TransientCommandA(r) + "\n");
    if (c.rchan_num > 1 && r.wire != 0) commands.push_back(TransientCommandB(r) + "\n");
  }
  for (const std::string& cmd : commands) {
    // A missing connection counts as a failed send and is reported the same way.
    const bool sent = s.varox && s.varox->VAROX_writeCmdwithOPCwaitB(s.id, cmd.c_str()) >= 0;
    if (!sent) {
      ui.SetValue(s.panels.panelHandle, res::main_panel::kConnectionLed, 0);
      ui.MessagePopup(kTocrErrorTitle, kTocrErrorText);
      return -1;
    }
  }
  // Both branches above queue at least one command, so a null varox has already returned in the
  // loop.
  s.varox->VAROX_writeInstrData(s.id, "GTL\n");
  return 0;
}

}  // namespace config
