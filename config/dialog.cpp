#include "config/dialog.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "config/ranges.h"
#include "config/settings.h"
#include "config/signal_list.h"
#include "config/signal_panel.h"
#include "config/text_format.h"
#include "measure/log_files.h"
#include "measure/records.h"
#include "measure/startup.h"
#include "resources/quenda_uir.h"

namespace config {
namespace {

int GetI(ui::Ui& ui, int panel, int control, int fallback = 0) {
  int v = fallback;
  ui.GetInt(panel, control, &v);
  return v;
}
float GetF(ui::Ui& ui, int panel, int control) {
  double v = 0;
  ui.GetDouble(panel, control, &v);
  return static_cast<float>(v);
}
std::string GetS(ui::Ui& ui, int panel, int control) {
  std::string v;
  ui.GetString(panel, control, &v);
  return v;
}
void Dim(ui::Ui& ui, int panel, const std::vector<int>& controls, bool dimmed) {
  ui.SetAttrOnList(panel, controls, ui::Attr::Dimmed, dimmed ? 1 : 0);
}

int Model(const measure::State& s) { return s.as_param.model; }

/// Measuring channel k of a per-channel row control on the ranges page.
int RangesChannel(int control) { return (control - res::ranges::RowBase(1)) / 20 + 1; }

/// Replaces a ring's items by `items` (each with a label and a value).
template <class Items>
void FillRing(ui::Ui& ui, int panel, int ring, const Items& items) {
  ui.ClearList(panel, ring);
  for (const auto& item : items) ui.InsertItem(panel, ring, -1, item.label, item.value);
}

// ---- wiring ---------------------------------------------------------------------------

std::vector<int> NormalGroupControls(int g) {
  namespace n = res::meas_n;
  return {n::Coupl(g), n::Sync(g), n::Filt(g), n::Scpl(g),
          n::Href(g),  n::Trga(g), n::Trgp(g), n::Trgt(g)};
}
std::vector<int> H100GroupControls(int g) {
  namespace h = res::meas_h100;
  return {h::Coupl(g), h::Sync(g), h::Fdiv(g), h::Filt(g),
          h::Scpl(g),  h::Trga(g), h::Trgp(g), h::Trgt(g)};
}

/// A wiring choice changed on the normal (h100 = false) or order-99 page.
void WiringChanged(ui::Ui& ui, measure::State& s, int panel, bool h100, bool second_pair) {
  ConfigState& c = s.config;
  const int wire1 = GetI(ui, panel, h100 ? res::meas_h100::kWire : res::meas_n::kWire);
  const int wire2 = GetI(ui, panel, h100 ? res::meas_h100::kWire2 : res::meas_n::kWire2);
  const int aron1 = h100 ? 0 : GetI(ui, panel, res::meas_n::kAron);
  const int aron2 = h100 ? 0 : GetI(ui, panel, res::meas_n::kAron2);
  ComputeChannelTable(Model(s), c.rchan_num, c.chan_num, wire1, aron1, wire2, aron2, c.chnl);
  const int first = second_pair ? kGroupC : kGroupA;
  const int second = first + 1;
  const int code = second_pair ? wire2 : wire1;
  Dim(ui, panel, h100 ? H100GroupControls(second) : NormalGroupControls(second),
      SingleGroupWiring(code));
  for (int g : {first, second}) {
    const int ring = h100 ? res::meas_h100::Sync(g) : res::meas_n::Sync(g);
    PrepareSync(ui, panel, ring, Model(s), c.rchan_num, c.chnl, g);
  }
}

std::vector<int> TransientGroupB() {
  namespace t = res::meas_t;
  std::vector<int> ids = {t::Src(1), t::Lia(1),   t::Lib(1),  t::Du(1),   t::Dt(1),
                          t::Dx(1),  t::Coupl(1), t::Sync(1), t::Filt(1), t::OrLabel(1),
                          t::AndLabel(1)};
  for (int j = 0; j < 7; ++j) {
    ids.push_back(t::OrBox(1, j));
    ids.push_back(t::AndBox(1, j));
  }
  return ids;
}

// ---- confirmation helpers -------------------------------------------------------------

int Boxes(ui::Ui& ui, int panel, int (*id)(int, int), int g) {
  int mask = 0;
  for (int j = 0; j < 7; ++j) mask += GetI(ui, panel, id(g, j)) << j;
  return mask;
}

/// One group's transient condition fields from the VARO1/VARO4 page.
void TakeTransientGroup(ui::Ui& ui, int p, int g, MeasParamTrans& r) {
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

/// The VARO1/VARO4 transient page: rec, pre, dur, wiring and the groups in use.
void TakeTransientPage(ui::Ui& ui, int p, int rchan_num, MeasParamTrans& r) {
  namespace t = res::meas_t;
  r.rec = GetF(ui, p, t::kRec), r.pre = GetI(ui, p, t::kPre), r.dur = GetF(ui, p, t::kDur);
  r.wire = GetI(ui, p, t::kWire);
  TakeTransientGroup(ui, p, 0, r);
  if (rchan_num > 1 && r.wire != 0) TakeTransientGroup(ui, p, 1, r);
}

/// The VARO8 transient page's condition of channel k.
CondV8 TakeCondV8(ui::Ui& ui, int p, int k) {
  namespace v = res::trans_v8;
  return {GetI(ui, p, v::Src(k)), GetI(ui, p, v::Fun(k)),  GetF(ui, p, v::Lib(k)),
          GetF(ui, p, v::Lia(k)), GetF(ui, p, v::Dur(k)),  GetI(ui, p, v::OrBox(k)),
          GetI(ui, p, v::AndBox(k))};
}

/// Transient-only editing is over (confirmed or cancelled): the mode choice comes back.
void EndTransientOnly(ui::Ui& ui, measure::State& s) {
  if (!s.config.transient_only) return;
  s.config.transient_only = 0;
  ui.SetAttr(s.panels.panelMeas, res::meas::kMode, ui::Attr::Dimmed, 0);
}

/// The sampling-values toggle: invert the menu check, mirror it on the toolbar and
/// in `sample`, and hide the value trigger while sampling.
void ToggleSampling(ui::Ui& ui, measure::State& s) {
  const int bar = s.panels.menuHandle;
  ui::Value checked = 0;
  ui.GetMenuAttr(bar, res::menu::kSampling, ui::MenuAttr::Checked, &checked);
  const int now = std::get_if<int>(&checked) && std::get<int>(checked) ? 0 : 1;
  ui.SetMenuAttr(bar, res::menu::kSampling, ui::MenuAttr::Checked, now);
  if (s.panels.gToolbar) ui.SetToolItemOn(s.panels.gToolbar, 14, now != 0);
  s.sample = now;
  measure::ApplyProgramState(ui, s, 1);
  const int main = s.panels.panelHandle;
  ui.SetAttr(main, res::main_panel::kTrigger, ui::Attr::Visible, now ? 0 : 1);
  if (now) {
    ui.SetValue(main, res::main_panel::kTrigger, 0);
    ui.CallCtrlCallback(main, res::main_panel::kTrigger, ui::Event::ValueChanged, 0, 0);
  }
}

void ApplySamplingForMode(ui::Ui& ui, measure::State& s, int mode) {
  const int bar = s.panels.menuHandle;
  if (mode == kModeNormal) {
    ui.SetMenuAttr(bar, res::menu::kSampling, ui::MenuAttr::Dimmed, 0);
    return;
  }
  // Transients end with sampling on, the harmonic and flicker modes with it off.
  ui.SetMenuAttr(bar, res::menu::kSampling, ui::MenuAttr::Checked,
                 mode == kModeTransient ? 0 : 1);
  ToggleSampling(ui, s);
  ui.SetMenuAttr(bar, res::menu::kSampling, ui::MenuAttr::Dimmed, 1);
}

/// The channel table for the wiring codes of the confirmed mode.
void ChannelsForMode(measure::State& s) {
  ConfigState& c = s.config;
  int w1 = 0, a1 = 0, w2 = 0, a2 = 0;
  switch (s.as_param.mode) {
    case kModeNormal:
      w1 = c.meas_param0.wire, a1 = c.meas_param0.aron;
      w2 = c.meas_param0_slave.wire, a2 = c.meas_param0_slave.aron;
      break;
    case kModeH100:
      w1 = c.meas_paramH100.wire, w2 = c.meas_paramH100_slave.wire;
      break;
    case kModeTransient: w1 = c.meas_paramTrans.wire; break;
    default: break;
  }
  ComputeChannelTable(Model(s), c.rchan_num, c.chan_num, w1, a1, w2, a2, c.chnl);
}

/// Transient-only editing: send the trigger conditions now. Returns 0 or -1.
int SendTransientConditions(ui::Ui& ui, measure::State& s) {
  ConfigState& c = s.config;
  std::vector<std::string> commands;
  if (Model(s) == kModelVaro8) {
    const int p = s.panels.panelTransV8;
    std::string cmd;
    for (int k = 1; k <= c.rchan_num && k <= kMaxChannels; ++k) {
      CondV8& r = c.condV8[static_cast<std::size_t>(k - 1)];
      r = TakeCondV8(ui, p, k);
      cmd += Format("TSRC%i %i;TFUN%i %i;TLIB%i %f;TLIA%i %f;TDUR%i %f;TOCR%i %i;TACR%i %i;",
                    {k, r.src, k, r.fun, k, r.lib, k, r.lia, k, r.dur, k, r.or_, k, r.and_});
    }
    commands.push_back(cmd + ";TCTL 0;*OPC?\n");
  } else {
    MeasParamTrans& r = c.meas_paramTrans;
    TakeTransientPage(ui, s.panels.panelMeasT, c.rchan_num, r);
    commands.push_back(TransientCommandA(r) + "\n");
    if (c.rchan_num > 1 && r.wire != 0) commands.push_back(TransientCommandB(r) + "\n");
  }
  for (const std::string& cmd : commands) {
    const bool sent = s.varox && s.varox->VAROX_writeCmdwithOPCwaitB(s.id, cmd.c_str()) >= 0;
    if (!sent) {
      ui.SetValue(s.panels.panelHandle, res::main_panel::kConnectionLed, 0);
      ui.MessagePopup(kTocrErrorTitle, kTocrErrorText);
      return -1;
    }
  }
  s.varox->VAROX_writeInstrData(s.id, "GTL\n");
  return 0;
}

}  // namespace

// ---- choices ----------------------------------------------------------------------------

int PrepareSync(ui::Ui& ui, int panel, int ring, int model, int rchan_num,
                const ChannelTable& table, int group) {
  FillRing(ui, panel, ring, SyncSources(model, rchan_num, table, group));
  return 0;
}

int PrepareEvalV8(ui::Ui& ui, int panel, int /*rchan_num*/, int count,
                  const ChannelTable& table) {
  const std::vector<Choice> items = TransientSources(count, table);
  for (int k = 1; k <= 8; ++k) FillRing(ui, panel, res::trans_v8::Src(k), items);
  return 0;
}

int DecodeRanges(ui::Ui& ui, int panel, int ring, int channel_index, const std::string& list,
                 const std::string& unit, const std::string& small_unit) {
  FillRing(ui, panel, ring, DecodeRangeList(list, channel_index, unit, small_unit));
  return 0;
}

// ---- handlers ---------------------------------------------------------------------------

int cbWiring(ui::Ui& ui, measure::State& s, int panel, int control, ui::Event event, int,
             int) {
  if (event == ui::Event::ValueChanged) {
    WiringChanged(ui, s, panel, false, control == res::meas_n::kWire2);
  }
  return 0;
}

int cbWiring100(ui::Ui& ui, measure::State& s, int panel, int control, ui::Event event, int,
                int) {
  if (event == ui::Event::ValueChanged || event == ui::Event::Commit) {
    WiringChanged(ui, s, panel, true, control == res::meas_h100::kWire2);
  }
  return 0;
}

int cbWiringTr(ui::Ui& ui, measure::State&, int panel, int, ui::Event event, int, int) {
  if (event == ui::Event::ValueChanged) {
    Dim(ui, panel, TransientGroupB(), GetI(ui, panel, res::meas_t::kWire) == 0);
  }
  return 0;
}

int cbChanBox(ui::Ui& ui, measure::State& s, int panel, int control, ui::Event event, int,
              int) {
  if (event != ui::Event::ValueChanged && event != ui::Event::Commit) return 0;
  const int n = GetI(ui, panel, control, 1);
  if (n < 1 || n > kDisplayChannels) return 0;
  const ChannelRecord& r = s.config.chnl[static_cast<std::size_t>(n - 1)];
  ui.ResetTextBox(panel, res::meas_n::kChannelText, r.description);
  ui.SetValue(panel, res::meas_n::kChannelGroup,
              std::string(r.group == kGroupA ? "Group A" : "Group B"));
  return 0;
}

int cbShunt(ui::Ui& ui, measure::State& s, int panel, int control, ui::Event event, int,
            int) {
  if (event != ui::Event::ValueChanged) return 0;
  const int k = RangesChannel(control);
  const int choice = GetI(ui, panel, control);
  const std::string id = GetS(ui, panel, res::ranges::SensorId(k));
  const RangeUnits u = CurrentUnits(choice, id);
  const std::string& list = choice == 1   ? s.config.iranges_ext
                            : choice == 2 ? s.config.iranges_hf
                                          : s.config.iranges_int;
  DecodeRanges(ui, panel, res::ranges::CurrentRange(k), k - 1, list, u.unit, u.small_unit);
  ui.SetAttr(panel, res::ranges::SensorId(k), ui::Attr::Dimmed, choice == 1 ? 0 : 1);
  return 0;
}

int cbUsensor(ui::Ui& ui, measure::State& s, int panel, int control, ui::Event event, int,
              int) {
  if (event != ui::Event::ValueChanged) return 0;
  const int k = RangesChannel(control);
  const std::string& list = GetI(ui, panel, control) == 1 ? s.config.uranges_ext
                                                          : s.config.uranges;
  DecodeRanges(ui, panel, res::ranges::VoltageRange(k), k - 1, list, " V", " mV");
  return 0;
}

namespace {
/// An auto-range switch dims its range choice while it is on.
int AutoRange(ui::Ui& ui, int panel, int control, ui::Event event, int (*range)(int)) {
  if (event == ui::Event::Commit) {
    ui.SetAttr(panel, range(RangesChannel(control)), ui::Attr::Dimmed, GetI(ui, panel, control));
  }
  return 0;
}
}  // namespace

int cbAutoRangeI(ui::Ui& ui, measure::State&, int panel, int control, ui::Event event, int,
                 int) {
  return AutoRange(ui, panel, control, event, res::ranges::CurrentRange);
}

int cbAutoRangeU(ui::Ui& ui, measure::State&, int panel, int control, ui::Event event, int,
                 int) {
  return AutoRange(ui, panel, control, event, res::ranges::VoltageRange);
}

int cbClamp(ui::Ui& ui, measure::State&, int panel, int control, ui::Event event, int, int) {
  if (event != ui::Event::Commit) return 0;
  const int k = RangesChannel(control);
  double nominal = 0;
  ui.GetDouble(panel, control, &nominal);
  FillRing(ui, panel, res::ranges::CurrentRange(k), ClampRanges(nominal));
  return 0;
}

int cbMode(ui::Ui& ui, measure::State& s, int panel, int control, ui::Event event, int,
           int) {
  ConfigState& c = s.config;
  if (event == ui::Event::ValueChanged) {
    c.signals = SignalList{};
    ShowSignalList(ui, s);
    InsertTrigAttr(ui, s);
  }
  if (event != ui::Event::Commit) return 0;
  const int mode = GetI(ui, panel, control);
  const bool v8 = Model(s) == kModelVaro8;
  const int tab = mode == kModeTransient ? (v8 ? 5 : 4) : mode;
  for (int i = 0; i < 6; ++i) ui.SetTabPageDimmed(panel, res::meas::kTab, i, i != tab);
  ui.SetActiveTabPage(panel, res::meas::kTab, tab);

  const int pn = s.panels.panelMeasN;
  if (mode == kModeTransient && v8) {
    ComputeChannelTable(Model(s), c.rchan_num, c.chan_num, GetI(ui, pn, res::meas_n::kWire),
                        GetI(ui, pn, res::meas_n::kAron), GetI(ui, pn, res::meas_n::kWire2),
                        GetI(ui, pn, res::meas_n::kAron2), c.chnl);
    PrepareEvalV8(ui, s.panels.panelTransV8, c.rchan_num, c.chan_num, c.chnl);
  }
  const bool harmonic = mode == kModeCE || mode == kModeH100;
  const int pr = s.panels.panelRanges;
  const int autos = c.rchan_num == 1 ? 1 : 4;
  for (int k = 1; k <= autos; ++k) {
    for (int sw : {res::ranges::CurrentAuto(k), res::ranges::VoltageAuto(k)}) {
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
  if (page.panel == 0) return 0;
  ui::Value visible = 1;
  ui.GetAttr(page.panel, page.wire, ui::Attr::Visible, &visible);
  if (std::get_if<int>(&visible) && std::get<int>(visible)) {
    ui.CallCtrlCallback(page.panel, page.wire, ui::Event::ValueChanged, 0, 0);
  }
  if (page.wire2 && c.rchan_num > 4) {
    ui.CallCtrlCallback(page.panel, page.wire2, ui::Event::ValueChanged, 0, 0);
  }
  ui.SetAttr(page.panel, page.wire, ui::Attr::Visible, c.rchan_num == 1 ? 0 : 1);
  return 0;
}

int cbSupport(ui::Ui& ui, measure::State& s, int panel, int control, ui::Event event, int,
              int) {
  if (event != ui::Event::Commit) return 0;
  namespace ss = res::start_stop;
  s.config.support = GetI(ui, panel, control);
  // Four inputs come back at once (three of them switches); each remaining input
  // (with the time beside a date) follows the switch it belongs to.
  const std::vector<int> always = {ss::kDurationSwitch, ss::kDateSwitch, ss::kConditions,
                                   ss::kHold};
  struct Pair {
    int input, partner, switch_input;
  };
  const Pair pairs[] = {{ss::kDuration, 0, ss::kDurationSwitch},
                        {ss::kStartDate, ss::kStartTime, ss::kDateSwitch},
                        {ss::kStopDate, ss::kStopTime, ss::kDateSwitch}};
  if (s.config.support) {
    Dim(ui, panel, always, true);
    for (const Pair& p : pairs) Dim(ui, panel, {p.input, p.partner ? p.partner : p.input}, true);
    return 0;
  }
  Dim(ui, panel, always, false);
  for (const Pair& p : pairs) {
    Dim(ui, panel, {p.input, p.partner ? p.partner : p.input},
        GetI(ui, panel, p.switch_input) == 0);
  }
  return 0;
}

int cbAnd(ui::Ui& ui, measure::State&, int panel, int control, ui::Event event, int, int) {
  if (event != ui::Event::Commit && event != ui::Event::ValueChanged) return 0;
  const int k = (control - res::trans_v8::RowBase(1)) / 10 + 1;
  if (k < 1 || k > 8 || GetI(ui, panel, control) != 1) return 0;
  const int other = control == res::trans_v8::AndBox(k) ? res::trans_v8::OrBox(k)
                                                        : res::trans_v8::AndBox(k);
  ui.SetValue(panel, other, 0);
  return 0;
}

namespace {
std::vector<int> OutputControls(int first) {
  std::vector<int> ids;
  for (int i = first; i < first + 4; ++i) {
    ids.insert(ids.end(), {res::io::OutZero(i), res::io::OutFs(i), res::io::OutVal(i)});
  }
  return ids;
}
std::vector<int> InputControls(int first) {
  std::vector<int> ids;
  for (int i = first; i < first + 4; ++i) {
    ids.insert(ids.end(), {res::io::InZero(i), res::io::InFs(i)});
  }
  return ids;
}
void GroupSwitch(ui::Ui& ui, int panel, int control, int first, int32_t* flag) {
  *flag = GetI(ui, panel, control);
  Dim(ui, panel, InputControls(first), *flag == 0);
  Dim(ui, panel, OutputControls(first), *flag == 0);
}
}  // namespace

int cbGroup1(ui::Ui& ui, measure::State& s, int panel, int control, ui::Event event, int,
             int) {
  if (event == ui::Event::Commit) GroupSwitch(ui, panel, control, 1, &s.config.io.io_flag1);
  return 0;
}
int cbGroup1_2(ui::Ui& ui, measure::State& s, int panel, int control, ui::Event event, int,
               int) {
  if (event == ui::Event::Commit) GroupSwitch(ui, panel, control, 5, &s.config.io.io_flag2);
  return 0;
}
int cbOGroup1(ui::Ui& ui, measure::State&, int panel, int control, ui::Event event, int,
              int) {
  if (event == ui::Event::Commit) Dim(ui, panel, OutputControls(1), GetI(ui, panel, control) == 0);
  return 0;
}
int cbOGroup2(ui::Ui& ui, measure::State&, int panel, int control, ui::Event event, int,
              int) {
  if (event == ui::Event::Commit) Dim(ui, panel, OutputControls(5), GetI(ui, panel, control) == 0);
  return 0;
}

namespace {
/// Index of `page` among the dialog's tab pages, -1 when it is not one of them.
int DialogTabOf(ui::Ui& ui, const measure::State& s, int page) {
  const auto tab = ui.ViewControl(s.panels.panelPar2, res::par2::kTab);
  if (!tab) return -1;
  for (std::size_t i = 0; i < tab->tab_pages.size(); ++i) {
    if (tab->tab_pages[i] == page) return static_cast<int>(i);
  }
  return -1;
}

/// Brings up the dialog on one page: the page is a tab of the dialog, so a popup of its
/// own would be a modal window nobody sees. Returns the page's tab index or -1.
int ShowPageAlone(ui::Ui& ui, measure::State& s, int page) {
  const int tab = DialogTabOf(ui, s, page);
  if (tab < 0) return -1;
  const int dialog = s.panels.panelPar2;
  const auto view = ui.ViewPanel(dialog);
  if (view && !view->popup) ui.InstallPopup(dialog);
  ui.SetTabPageDimmed(dialog, res::par2::kTab, tab, false);
  ui.SetActiveTabPage(dialog, res::par2::kTab, tab);
  return tab;
}

/// Ends the options page shown on its own: its buttons go, and so does the dialog it
/// brought up.
void EndOptionsAlone(ui::Ui& ui, measure::State& s, int panel) {
  ui.SetAttrOnList(panel, {res::param::kOk, res::param::kCancel}, ui::Attr::Visible, 0);
  if (s.config.options_alone) {
    s.config.options_alone = 0;
    ui.RemovePopup(s.panels.panelPar2);
  }
}
}  // namespace

int cbOptions(ui::Ui& ui, measure::State& s) {
  const int page = s.panels.panelParam;
  const auto view = ui.ViewPanel(s.panels.panelPar2);
  const bool dialog_open = view && view->popup;
  if (ShowPageAlone(ui, s, page) < 0) return -1;
  s.config.options_alone = dialog_open ? 0 : 1;
  ui.SetAttrOnList(page, {res::param::kOk, res::param::kCancel}, ui::Attr::Visible, 1);
  return 0;
}

int cbMeasureP(ui::Ui& ui, measure::State& s) {
  return ShowPageAlone(ui, s, s.panels.panelMeas) < 0 ? -1 : 0;
}

int cbRanges(ui::Ui&, measure::State&, int, int, ui::Event, int, int) { return 0; }
int cbLen(ui::Ui&, measure::State&, int, int, ui::Event, int, int) { return 0; }

int cbParam_OK(ui::Ui& ui, measure::State& s, int panel, int, ui::Event event, int, int) {
  if (event != ui::Event::Commit) return 0;
  namespace p = res::param;
  measure::AsParam& a = s.as_param;
  a.copy_mode = GetI(ui, panel, p::kCopyMode);
  a.header_line = GetI(ui, panel, p::kHeaderLine);
  a.date_time_cols = GetI(ui, panel, p::kDateTimeCols);
  a.separator = GetI(ui, panel, p::kSeparator);
  a.decimal_point = GetI(ui, panel, p::kDecimalPoint);
  a.lines_per_file = GetI(ui, panel, p::kLinesPerFile);
  EndOptionsAlone(ui, s, panel);
  return 0;
}

int cbParam_Cancel(ui::Ui& ui, measure::State& s, int panel, int, ui::Event event, int, int) {
  if (event == ui::Event::Commit) EndOptionsAlone(ui, s, panel);
  return 0;
}

int cbPar2_Cancel(ui::Ui& ui, measure::State& s, int, int, ui::Event event, int, int) {
  if (event != ui::Event::Commit) return 0;
  ui.ResetTextBox(s.panels.panelCustom, res::custom::kFormula, "");
  ui.RemovePopup(s.panels.panelPar2);
  EndTransientOnly(ui, s);
  return 0;
}

int ReadThreeInts(const std::string& text, int* a, int* b, int* c) {
  int* out[3] = {a, b, c};
  const char* p = text.data();
  const char* const end = p + text.size();
  int got = 0;
  for (; got < 3; ++got) {
    while (p < end && *p == ' ') ++p;
    if (end - p > 1 && *p == '+' && p[1] >= '0' && p[1] <= '9') ++p;
    // A number past the int range ends the reading like any other unreadable text.
    int v = 0;
    auto [next, ec] = std::from_chars(p, end, v);
    if (ec != std::errc()) break;
    *out[got] = v;
    p = next == end ? end : next + 1;  // the single separator
  }
  return got;
}

void TakeDialog(ui::Ui& ui, measure::State& s) {
  ConfigState& c = s.config;
  measure::AsParam& a = s.as_param;
  const measure::Panels& P = s.panels;
  {  // analog inputs and outputs
    namespace io = res::io;
    const int p = P.panelIO;
    c.io.io_flag1 = GetI(ui, p, io::kGroup1), c.io.io_flag2 = GetI(ui, p, io::kGroup2);
    c.io.o_flag1 = GetI(ui, p, io::kOGroup1), c.io.o_flag2 = GetI(ui, p, io::kOGroup2);
    for (int i = 1; i <= kAnalogPorts; ++i) {
      c.io.zero[i - 1] = GetF(ui, p, io::InZero(i));
      c.io.fs[i - 1] = GetF(ui, p, io::InFs(i));
      c.io.o_zero[i - 1] = GetF(ui, p, io::OutZero(i));
      c.io.o_fs[i - 1] = GetF(ui, p, io::OutFs(i));
      std::string v = GetS(ui, p, io::OutVal(i));
      std::memset(c.io.o_val[i - 1], 0, kOValSize);
      std::memcpy(c.io.o_val[i - 1], v.data(), std::min(v.size(), kOValSize - 1));
    }
  }
  {  // options
    namespace op = res::param;
    const int p = P.panelParam;
    a.copy_mode = GetI(ui, p, op::kCopyMode);
    measure::SetFileName(&a, GetS(ui, p, op::kFileName).c_str());
    a.data_file = GetI(ui, p, op::kSaving);
    a.header_line = GetI(ui, p, op::kHeaderLine);
    a.date_time_cols = GetI(ui, p, op::kDateTimeCols);
    a.separator = GetI(ui, p, op::kSeparator);
    a.decimal_point = GetI(ui, p, op::kDecimalPoint);
    a.lines_per_file = GetI(ui, p, op::kLinesPerFile);
    a.averaging = GetI(ui, p, op::kAveraging);
    double interval = 0;
    ui.GetDouble(p, op::kInterval, &interval);
    a.interval = static_cast<float>(std::floor(interval * 100.0 + 1e-9) / 100.0);
    c.len = GetI(ui, p, op::kLen);
  }
  a.mode = GetI(ui, P.panelMeas, res::meas::kMode);
  {  // normal page
    namespace n = res::meas_n;
    const int p = P.panelMeasN;
    MeasParam0& m = c.meas_param0;
    m.cycle = GetF(ui, p, n::kCycle), m.aver = GetI(ui, p, n::kAver);
    m.coupl_a = GetI(ui, p, n::Coupl(0)), m.sync_a = GetI(ui, p, n::Sync(0));
    m.filt_a = GetI(ui, p, n::Filt(0)), m.scpl_a = GetI(ui, p, n::Scpl(0));
    m.trga_a = GetI(ui, p, n::Trga(0)), m.trgp_a = GetI(ui, p, n::Trgp(0));
    m.trgt_a = GetI(ui, p, n::Trgt(0));
    m.wire = GetI(ui, p, n::kWire), m.aron = GetI(ui, p, n::kAron);
    c.href = GetI(ui, p, n::Href(0));
    if (c.rchan_num > 1) {
      m.coupl_b = GetI(ui, p, n::Coupl(1)), m.sync_b = GetI(ui, p, n::Sync(1));
      m.filt_b = GetI(ui, p, n::Filt(1)), m.scpl_b = GetI(ui, p, n::Scpl(1));
      m.trga_b = GetI(ui, p, n::Trga(1)), m.trgp_b = GetI(ui, p, n::Trgp(1));
      m.trgt_b = GetI(ui, p, n::Trgt(1));
      c.href_b = GetI(ui, p, n::Href(1));
    }
    if (c.rchan_num > 4) {
      MeasParam0& q = c.meas_param0_slave;
      q.wire = GetI(ui, p, n::kWire2), q.aron = GetI(ui, p, n::kAron2);
      q.sync_a = GetI(ui, p, n::Sync(2)), q.filt_a = GetI(ui, p, n::Filt(2));
      q.scpl_a = GetI(ui, p, n::Scpl(2)), q.trga_a = GetI(ui, p, n::Trga(2));
      q.trgp_a = GetI(ui, p, n::Trgp(2)), q.trgt_a = GetI(ui, p, n::Trgt(2));
      q.sync_b = GetI(ui, p, n::Sync(3)), q.filt_b = GetI(ui, p, n::Filt(3));
      q.scpl_b = GetI(ui, p, n::Scpl(3)), q.trga_b = GetI(ui, p, n::Trga(3));
      q.trgp_b = GetI(ui, p, n::Trgp(3)), q.trgt_b = GetI(ui, p, n::Trgt(3));
      c.href_s = GetI(ui, p, n::Href(2)), c.href_s_b = GetI(ui, p, n::Href(3));
    }
  }
  {  // order-99 page
    namespace h = res::meas_h100;
    const int p = P.panelMeasH100;
    if (Model(s) == kModelVaro8 && a.mode == kModeH100) {
      MeasParam0* recs[2] = {&c.meas_param0, &c.meas_param0_slave};
      for (int g = 0; g < 4; ++g) {
        MeasParam0& r = *recs[g / 2];
        const bool first = g % 2 == 0;
        (first ? r.sync_a : r.sync_b) = GetI(ui, p, h::Sync(g));
        (first ? r.filt_a : r.filt_b) = GetI(ui, p, h::Filt(g));
        (first ? r.scpl_a : r.scpl_b) = GetI(ui, p, h::Scpl(g));
        (first ? r.trga_a : r.trga_b) = GetI(ui, p, h::Trga(g));
        (first ? r.trgp_a : r.trgp_b) = GetI(ui, p, h::Trgp(g));
        (first ? r.trgt_a : r.trgt_b) = GetI(ui, p, h::Trgt(g));
      }
      c.meas_param0_slave.wire = GetI(ui, p, h::kWire2);
    }
    MeasParamH100& r = c.meas_paramH100;
    r.wire = GetI(ui, p, h::kWire);
    r.sync_a = GetI(ui, p, h::Sync(0)), r.coupl_a = GetI(ui, p, h::Coupl(0));
    r.sync_b = GetI(ui, p, h::Sync(1)), r.coupl_b = GetI(ui, p, h::Coupl(1));
    r.fdiv_a = GetI(ui, p, h::Fdiv(0)), r.fdiv_b = GetI(ui, p, h::Fdiv(1));
    if (c.rchan_num > 4) {
      MeasParamH100& q = c.meas_paramH100_slave;
      q.wire = GetI(ui, p, h::kWire2);
      q.sync_a = GetI(ui, p, h::Sync(2)), q.sync_b = GetI(ui, p, h::Sync(3));
      q.fdiv_a = GetI(ui, p, h::Fdiv(2)), q.fdiv_b = GetI(ui, p, h::Fdiv(3));
    }
  }
  {  // CE and flicker pages
    namespace ce = res::meas_h;
    namespace fl = res::meas_f;
    const int p = P.panelMeasH;
    c.meas_paramCE.hours = GetI(ui, p, ce::kHours);
    c.meas_paramCE.minutes = GetI(ui, p, ce::kMinutes);
    c.meas_paramCE.seconds = GetI(ui, p, ce::kSeconds);
    c.meas_paramCE.edit = GetI(ui, p, ce::kEdit);
    c.meas_paramCE.eval = GetI(ui, p, ce::kEval);
    c.meas_paramCE.smoo = GetI(ui, p, ce::kSmoo);
    c.meas_paramCE_FL.minutes = GetI(ui, P.panelMeasF, fl::kMinutes);
    c.meas_paramCE_FL.seconds = GetI(ui, P.panelMeasF, fl::kSeconds);
    c.meas_paramCE_FL.periods = GetI(ui, P.panelMeasF, fl::kPeriods);
  }
  if (Model(s) == kModelVaro8) {
    for (int k = 1; k <= c.rchan_num && k <= kMaxChannels; ++k) {
      c.condV8[static_cast<std::size_t>(k - 1)] = TakeCondV8(ui, P.panelTransV8, k);
    }
  } else {
    TakeTransientPage(ui, P.panelMeasT, c.rchan_num, c.meas_paramTrans);
  }
  {  // ranges
    namespace rg = res::ranges;
    const int p = P.panelRanges;
    for (int k = 1; k <= c.rchan_num && k <= kMaxChannels; ++k) {
      ChRange& r = c.ch_range[static_cast<std::size_t>(k - 1)];
      r.i_auto = GetI(ui, p, rg::CurrentAuto(k)), r.u_auto = GetI(ui, p, rg::VoltageAuto(k));
      r.i_range = GetF(ui, p, rg::CurrentRange(k)), r.u_range = GetF(ui, p, rg::VoltageRange(k));
      r.i_scale = GetF(ui, p, rg::CurrentScale(k)), r.u_scale = GetF(ui, p, rg::VoltageScale(k));
      c.shunt[static_cast<std::size_t>(k - 1)] = GetI(ui, p, rg::CurrentSensor(k));
      c.u_shunt[static_cast<std::size_t>(k - 1)] = GetI(ui, p, rg::VoltageSensor(k));
    }
  }
  {  // custom formula
    c.formula.clear();
    int lines = 0;
    ui.LineCount(P.panelCustom, res::custom::kFormula, &lines);
    for (int i = 0; i < lines; ++i) {
      std::string line;
      ui.GetLine(P.panelCustom, res::custom::kFormula, i, &line);
      c.formula += line + "\n";
    }
  }
  {  // start/stop
    namespace ss = res::start_stop;
    const int p = P.panelStartStop;
    a.date_limited = GetI(ui, p, ss::kDateSwitch);
    a.duration_limited = GetI(ui, p, ss::kDurationSwitch);
    if (a.date_limited) {
      ReadThreeInts(GetS(ui, p, ss::kStartDate), &a.start_day, &a.start_month, &a.start_year);
      ReadThreeInts(GetS(ui, p, ss::kStopDate), &a.stop_day, &a.stop_month, &a.stop_year);
      ReadThreeInts(GetS(ui, p, ss::kStartTime), &a.start_hour, &a.start_min, &a.start_sec);
      ReadThreeInts(GetS(ui, p, ss::kStopTime), &a.stop_hour, &a.stop_min, &a.stop_sec);
    }
    if (a.duration_limited) {
      ReadThreeInts(GetS(ui, p, ss::kDuration), &a.dur_hour, &a.dur_min, &a.dur_sec);
    }
  }
}

namespace {
void TakeGating(ui::Ui& ui, measure::State& s) {
  namespace ss = res::start_stop;
  const int p = s.panels.panelStartStop;
  measure::AsParam& a = s.as_param;
  a.cond_logging = GetI(ui, p, ss::kConditions);
  a.cond_hold = GetI(ui, p, ss::kHold);
  for (int n = 1; n <= 4; ++n) {
    a.start_input[n - 1] = GetI(ui, p, ss::StartInput(n));
    a.stop_input[n - 1] = GetI(ui, p, ss::StopInput(n));
    if (n >= 2) {
      a.start_op[n - 2] = GetI(ui, p, ss::StartOperator(n));
      a.stop_op[n - 2] = GetI(ui, p, ss::StopOperator(n));
    }
  }
}

/// Steps 8 to 10 of the confirmation.
int Finish(ui::Ui& ui, measure::State& s, bool after_transient_only) {
  ui.RemovePopup(s.panels.panelPar2);
  if (WriteSettings(s.config, s.as_param) == kSettingsWriteFailed) {
    ui.MessagePopup(kSettingsErrorTitle, kSettingsErrorText);
  }
  if (!after_transient_only) ChannelsForMode(s);
  measure::ApplyProgramState(ui, s, after_transient_only ? 2 : 1);
  ui.CallCtrlCallback(s.panels.panelHandle, res::main_panel::kTrigger,
                      ui::Event::ValueChanged, 0, 0);
  ui.SetWaitCursor(false);
  EndTransientOnly(ui, s);
  return 0;
}
}  // namespace

int cbPar2_OK(ui::Ui& ui, measure::State& s, int, int, ui::Event event, int, int) {
  if (event != ui::Event::Commit) return 0;
  s.global_counter = 0;
  ui::Value step = 0;
  ui.GetMenuAttr(s.panels.menuHandle, res::menu::kStep, ui::MenuAttr::Checked, &step);
  s.trans_mode = std::get_if<int>(&step) && std::get<int>(step) ? 1 : 0;

  if (s.config.transient_only) {
    if (SendTransientConditions(ui, s) < 0) return -1;
    ConfigState& c = s.config;
    ComputeChannelTable(Model(s), c.rchan_num, c.chan_num, c.meas_paramTrans.wire, 0, 0, 0,
                        c.chnl);
    return Finish(ui, s, true);
  }

  TakeDialog(ui, s);
  measure::AsParam& a = s.as_param;
  const int main = s.panels.panelHandle;
  if (a.data_file && s.iface.if_type != measure::kIfLogger) {
    // The one chooser of log files, which refuses a read-only file.
    std::string path;
    if (measure::ChooseAndCheck(ui, &path) == 0) {
      a.data_file = 0;
      ui.SetValue(s.panels.panelParam, res::param::kSaving, 0);
      ui.SetValue(main, res::main_panel::kSavingLed, 0);
      ui.CallCtrlCallback(s.panels.panelParam, res::param::kSaving, ui::Event::ValueChanged, 0,
                          0);
    } else {
      ui.SetValue(s.panels.panelParam, res::param::kFileName, path);
      measure::SetFileName(&a, path.c_str());
    }
  }
  SetSignalBox(ui, s, a.mode);
  ui.SetValue(main, res::main_panel::kFileName, std::string(a.file_name));
  ui.SetValue(main, res::main_panel::kSavingLed, a.data_file);

  TakeGating(ui, s);
  if (a.cond_logging) PickFirstDigital(ui, s);
  ApplySamplingForMode(ui, s, a.mode);
  return Finish(ui, s, false);
}

const std::vector<NamedHandler>& DialogHandlers() {
  static const std::vector<NamedHandler> table = {
      {"cbWiring", cbWiring},         {"cbWiring100", cbWiring100},
      {"cbWiringTr", cbWiringTr},     {"cbChanBox", cbChanBox},
      {"cbShunt", cbShunt},           {"cbUsensor", cbUsensor},
      {"cbAutoRangeI", cbAutoRangeI}, {"cbAutoRangeU", cbAutoRangeU},
      {"cbClamp1", cbClamp},          {"cbClamp2", cbClamp},
      {"cbClamp3", cbClamp},          {"cbClamp4", cbClamp},
      {"cbMode", cbMode},             {"cbSupport", cbSupport},
      {"cbAnd", cbAnd},               {"cbGroup1", cbGroup1},
      {"cbGroup1_2", cbGroup1_2},     {"cbOGroup1", cbOGroup1},
      {"cbOGroup2", cbOGroup2},       {"cbParam_OK", cbParam_OK},
      {"cbParam_Cancel", cbParam_Cancel}, {"cbPar2_Cancel", cbPar2_Cancel},
      {"cbPar2_OK", cbPar2_OK},       {"cbSignalBox", cbSignalBox},
      {"cbDataList", cbDataList},     {"cbList_OK", cbList_OK},
      {"cbRanges", cbRanges},         {"cbLen", cbLen},
  };
  return table;
}

}  // namespace config

namespace config {

void RegisterConfigCallbacks(ui::Ui& ui, measure::State& state) {
  for (const NamedHandler& h : DialogHandlers()) {
    ui.RegisterCallback(h.name, [&ui, &state, fn = h.fn](int panel, int control, ui::Event e,
                                                         void*, int d1, int d2) {
      return fn(ui, state, panel, control, e, d1, d2);
    });
  }
  struct Command {
    const char* name;
    void (*fn)(ui::Ui&, measure::State&);
  };
  for (const Command& c : {Command{"cbDeleteItem", cbDeleteItem},
                           Command{"cbDeleteSame", cbDeleteSame},
                           Command{"cbDeleteAll", cbDeleteAll},
                           Command{"cbOptions", [](ui::Ui& u, measure::State& st) {
                                     cbOptions(u, st);
                                   }},
                           Command{"cbMeasureP", [](ui::Ui& u, measure::State& st) {
                                     cbMeasureP(u, st);
                                   }}}) {
    ui.RegisterMenuCallback(c.name, [&ui, &state, fn = c.fn](int, int, void*, int) {
      fn(ui, state);
    });
    state.unavailable.erase(c.name);
  }
  for (const NamedHandler& h : DialogHandlers()) state.unavailable.erase(h.name);
}

}  // namespace config
