/*
 * Shows the configuration and parameter records of state::State on the controls of the set-up
 * panels and the main panel. SetSavedParameter is the entry: it builds one Refresh, which holds
 * references to the Ui and the State, and passes it through one function per page or subject in a
 * fixed order. Writing a value and running the control's change action are separate calls, because
 * some actions refill a ring or write defaults, and the values that depend on them must come
 * afterwards. Two mismatch flags leave out the pages that would not fit the connected hardware.
 * Ranges also writes to the records itself: it clears the automatic range flags in two modes.
 */
#include "setupfile/saved_parameter.h"

#include <charconv>
#include <string>

#include "config/catalogue.h"
#include "config/signal_panel.h"
#include "config/text_format.h"
#include "resources/quenda_uir.h"

namespace setupfile {
namespace {

/// The decimal a 32-bit real was entered as: 0.53f is shown as 0.53, so that the page
/// gives back the same real and a rounding rule on the page's value sees 0.53.
double Shown(float v) {
  // Without a format argument to_chars writes the shortest decimal that reads back as the same
  // float, which fits well within 32 characters. For 0.1f that is "0.1", whereas a plain
  // conversion to double would show 0.10000000149.
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, v);
  // from_chars leaves its output alone when it cannot parse, so d would then keep the plainly
  // widened value. The text has no terminating zero; written.ptr marks its end.
  double d = v;
  std::from_chars(text, written.ptr, d);
  return d;
}

// Typed writers for the controls. Int, Real and Text call SetValue and nothing more; a change
// action is requested only through Action, so the order of values and actions lies with the
// caller. It holds references and must not outlive the Ui and the State.
class Refresh {
 public:
  Refresh(ui::Ui& ui, state::State& s) : ui_(ui), s_(s) {}

  void Int(int panel, int control, int v) { ui_.SetValue(panel, control, v); }
  void Real(int panel, int control, float v) { ui_.SetValue(panel, control, Shown(v)); }
  void Text(int panel, int control, const std::string& v) { ui_.SetValue(panel, control, v); }
  /// Selects the ring item whose value is `v` as a 32-bit real; a ring without one
  /// keeps its choice.
  void RealItem(int panel, int ring, float v) {
    // A count that cannot be read leaves n at 0, so the loop does not run and the ring keeps its
    // choice.
    int n = 0;
    ui_.ItemCount(panel, ring, &n);
    for (int i = 0; i < n; ++i) {
      ui::Value item;
      if (ui_.ItemValue(panel, ring, i, &item) < 0) continue;
      const double* d = std::get_if<double>(&item);
      // The item is narrowed to float before the comparison: an item of 0.3 and a stored 0.3f
      // differ as doubles (0.3 against 0.3000000119) but are equal as floats. Items that hold no
      // double are passed over, and the first match wins.
      if (d && static_cast<float>(*d) == v) {
        ui_.SetActiveIndex(panel, ring, i);
        return;
      }
    }
  }
  /// Runs a control's change action, unless this version does not carry it (its notice
  /// is for the operator's own clicks).
  void Action(int panel, int control, ui::Event event, const std::string& callback) {
    // The name serves only for the lookup in `unavailable`; which function runs depends on the
    // panel, control and event. A name that does not match the control's callback would defeat
    // that check.
    if (s_.unavailable.count(callback) == 0) ui_.CallCtrlCallback(panel, control, event, 0, 0);
  }

  ui::Ui& ui() { return ui_; }

 private:
  ui::Ui& ui_;
  state::State& s_;
};

void InputsAndOutputs(Refresh& r, const state::State& s) {
  namespace io = res::io;
  const int p = s.panels.panelIO;
  const state::AnalogIo& a = s.config.io;
  r.Int(p, io::kGroup1, a.io_flag1);
  r.Int(p, io::kGroup2, a.io_flag2);
  r.Int(p, io::kOGroup1, a.o_flag1);
  r.Int(p, io::kOGroup2, a.o_flag2);
  // Ports count from 1 on the panel and from 0 in the record's arrays.
  for (int i = 1; i <= state::kAnalogPorts; ++i) {
    r.Real(p, io::InZero(i), a.zero[i - 1]);
    r.Real(p, io::InFs(i), a.fs[i - 1]);
    r.Real(p, io::OutZero(i), a.o_zero[i - 1]);
    r.Real(p, io::OutFs(i), a.o_fs[i - 1]);
    // A text that fills its whole field has no terminating zero, so strnlen stops at kOValSize
    // instead of reading on into the next field.
    r.Text(p, io::OutVal(i), std::string(a.o_val[i - 1], strnlen(a.o_val[i - 1], state::kOValSize)));
  }
  // The group actions run once every port's fields hold their values.
  r.Action(p, io::kGroup1, ui::Event::Commit, "cbGroup1");
  r.Action(p, io::kGroup2, ui::Event::Commit, "cbGroup1_2");
}

void Options(Refresh& r, const state::State& s) {
  namespace op = res::param;
  const int p = s.panels.panelParam;
  const state::AsParam& a = s.as_param;
  r.Text(p, op::kFileName, a.file_name);
  r.Int(p, op::kSeparator, a.separator);
  r.Int(p, op::kHeaderLine, a.header_line);
  r.Int(p, op::kDateTimeCols, a.date_time_cols);
  r.Int(p, op::kDecimalPoint, a.decimal_point);
  r.Int(p, op::kLinesPerFile, a.lines_per_file);
  r.Real(p, op::kInterval, a.interval);
  r.Int(p, op::kCopyMode, a.copy_mode);
  r.Int(p, op::kAveraging, a.averaging);
  // The length comes from the configuration record, unlike the other values of this page, which
  // come from as_param.
  r.Int(p, op::kLen, s.config.len);
  r.Int(p, op::kSaving, a.data_file);
  // The saving flag is shown twice, by the switch here and by the main panel's LED, and both take
  // it from the same field.
  r.Int(s.panels.panelHandle, res::main_panel::kSavingLed, a.data_file);
  r.Action(p, op::kSaving, ui::Event::ValueChanged, "cbSaving");
}

/// The wiring choices first: their change actions refill the synchronisation choices
/// (and the mode choice's those of its page), which then get their values.
void Wirings(Refresh& r, const state::State& s) {
  namespace n = res::meas_n;
  namespace h = res::meas_h100;
  const state::ConfigState& c = s.config;
  const int pn = s.panels.panelMeasN, ph = s.panels.panelMeasH100;
  // The second wiring belongs to channels above the fourth. With four channels or fewer its stored
  // value is still written, but its change action is not run.
  const bool second_pair = c.rchan_num > 4;
  r.Int(ph, h::kWire, c.meas_paramH100.wire);
  r.Int(ph, h::kWire2, c.meas_paramH100_slave.wire);
  r.Action(ph, h::kWire, ui::Event::ValueChanged, "cbWiring100");
  if (second_pair) r.Action(ph, h::kWire2, ui::Event::ValueChanged, "cbWiring100");
  r.Int(pn, n::kWire, c.meas_param0.wire);
  r.Int(pn, n::kAron, c.meas_param0.aron);
  r.Int(pn, n::kWire2, c.meas_param0_slave.wire);
  r.Int(pn, n::kAron2, c.meas_param0_slave.aron);
  r.Action(pn, n::kWire, ui::Event::ValueChanged, "cbWiring");
  if (second_pair) r.Action(pn, n::kWire2, ui::Event::ValueChanged, "cbWiring");
  r.Int(s.panels.panelMeas, res::meas::kMode, s.as_param.mode);
  r.Action(s.panels.panelMeas, res::meas::kMode, ui::Event::Commit, "cbMode");
}

/// One group's settings as the normal page shows them; `first` picks the record's A
/// fields (groups A and C) or its B fields (groups B and D).
struct GroupFields {
  int32_t coupl, sync, filt, scpl, trga, trgp, trgt;
};
// The braces fill GroupFields by position, so both lists must keep the order of its declaration;
// the fields share one type, and a swap would compile unnoticed.
GroupFields Group(const state::MeasParam0& m, bool first) {
  return first ? GroupFields{m.coupl_a, m.sync_a, m.filt_a, m.scpl_a, m.trga_a, m.trgp_a, m.trgt_a}
               : GroupFields{m.coupl_b, m.sync_b, m.filt_b, m.scpl_b, m.trga_b, m.trgp_b, m.trgt_b};
}

// Must run after Wirings, whose actions refill the synchronisation choices: values written earlier
// would be lost to the refill.
void ModePages(Refresh& r, const state::State& s) {
  namespace n = res::meas_n;
  namespace h = res::meas_h100;
  const state::ConfigState& c = s.config;
  const state::Panels& P = s.panels;
  const int pn = P.panelMeasN, ph = P.panelMeasH100;
  r.Real(pn, n::kCycle, c.meas_param0.cycle);
  r.Int(pn, n::kAver, c.meas_param0.aver);
  // Ordered by group, A, B, C, D, to match the index g below.
  const int32_t hrefs[4] = {c.href, c.href_b, c.href_s, c.href_s_b};
  for (int g = 0; g < 4; ++g) {
    // Groups 0 and 1 read the main record, 2 and 3 the slave record; even groups take the A
    // fields, odd ones the B fields. So g = 2 gives the slave's A fields and g = 3 its B fields.
    const GroupFields f = Group(g < 2 ? c.meas_param0 : c.meas_param0_slave, g % 2 == 0);
    // The coupling is written for the first two groups only; the slave record's coupling is not
    // shown on this page.
    if (g < 2) r.Int(pn, n::Coupl(g), f.coupl);
    r.Int(pn, n::Sync(g), f.sync);
    r.Int(pn, n::Filt(g), f.filt);
    r.Int(pn, n::Scpl(g), f.scpl);
    r.Int(pn, n::Trga(g), f.trga);
    r.Int(pn, n::Trgp(g), f.trgp);
    r.Int(pn, n::Trgt(g), f.trgt);
    r.Int(pn, n::Href(g), hrefs[g]);
    // The order-99 page's VARO8 group settings are those of the normal record.
    r.Int(ph, h::Filt(g), f.filt);
    r.Int(ph, h::Scpl(g), f.scpl);
    r.Int(ph, h::Trga(g), f.trga);
    r.Int(ph, h::Trgp(g), f.trgp);
    r.Int(ph, h::Trgt(g), f.trgt);
  }
  const state::MeasParamH100& a = c.meas_paramH100;
  const state::MeasParamH100& b = c.meas_paramH100_slave;
  // Same group order as above: the main record's A and B, then the slave's.
  const int32_t sync[4] = {a.sync_a, a.sync_b, b.sync_a, b.sync_b};
  const int32_t fdiv[4] = {a.fdiv_a, a.fdiv_b, b.fdiv_a, b.fdiv_b};
  for (int g = 0; g < 4; ++g) {
    r.Int(ph, h::Sync(g), sync[g]);
    r.Int(ph, h::Fdiv(g), fdiv[g]);
  }
  r.Int(ph, h::Coupl(0), a.coupl_a);
  r.Int(ph, h::Coupl(1), a.coupl_b);

  namespace ce = res::meas_h;
  namespace fl = res::meas_f;
  r.Int(P.panelMeasH, ce::kHours, c.meas_paramCE.hours);
  r.Int(P.panelMeasH, ce::kMinutes, c.meas_paramCE.minutes);
  r.Int(P.panelMeasH, ce::kSeconds, c.meas_paramCE.seconds);
  r.Int(P.panelMeasH, ce::kEdit, c.meas_paramCE.edit);
  r.Int(P.panelMeasH, ce::kEval, c.meas_paramCE.eval);
  r.Int(P.panelMeasH, ce::kSmoo, c.meas_paramCE.smoo);
  r.Int(P.panelMeasF, fl::kMinutes, c.meas_paramCE_FL.minutes);
  r.Int(P.panelMeasF, fl::kSeconds, c.meas_paramCE_FL.seconds);
  r.Int(P.panelMeasF, fl::kPeriods, c.meas_paramCE_FL.periods);
}

// The model decides which page is filled: VARO8 has one set of conditions per channel, the other
// models have a page with two groups.
void Transients(Refresh& r, const state::State& s) {
  const state::ConfigState& c = s.config;
  if (s.as_param.model == state::kModelVaro8) {
    namespace v = res::trans_v8;
    const int p = s.panels.panelTransV8;
    // The second bound keeps the index inside condV8 even if the channel count exceeds
    // kMaxChannels.
    for (int k = 1; k <= c.rchan_num && k <= state::kMaxChannels; ++k) {
      const state::CondV8& t = c.condV8[static_cast<std::size_t>(k - 1)];
      r.Int(p, v::OrBox(k), t.or_);
      r.Int(p, v::AndBox(k), t.and_);
      r.Int(p, v::Src(k), t.src);
      r.Int(p, v::Fun(k), t.fun);
      r.Real(p, v::Lib(k), t.lib);
      r.Real(p, v::Lia(k), t.lia);
      r.Real(p, v::Dur(k), t.dur);
    }
    return;
  }
  namespace t = res::meas_t;
  const int p = s.panels.panelMeasT;
  const state::MeasParamTrans& m = c.meas_paramTrans;
  r.Real(p, t::kRec, m.rec);
  r.Int(p, t::kPre, m.pre);
  r.Real(p, t::kDur, m.dur);
  r.Int(p, t::kWire, m.wire);
  // Runs before the group values, so that these are written last and stand over anything the
  // action sets.
  r.Action(p, t::kWire, ui::Event::ValueChanged, "cbWiringTr");
  for (int g = 0; g < 2; ++g) {
    const bool a = g == 0;
    r.Int(p, t::Src(g), a ? m.src_a : m.src_b);
    r.Real(p, t::Lia(g), a ? m.lia_a : m.lia_b);
    r.Real(p, t::Lib(g), a ? m.lib_a : m.lib_b);
    r.Real(p, t::Du(g), a ? m.du_a : m.du_b);
    r.Real(p, t::Dt(g), a ? m.dt_a : m.dt_b);
    r.Int(p, t::Dx(g), a ? m.dx_a : m.dx_b);
    r.Int(p, t::Coupl(g), a ? m.coupl_a : m.coupl_b);
    r.Int(p, t::Sync(g), a ? m.sync_a : m.sync_b);
    r.Int(p, t::Filt(g), a ? m.filt_a : m.filt_b);
    // Each mask holds one bit per check box, bit j for box j. A mask of 5 (binary 101) ticks boxes
    // 0 and 2 and clears the other five; bits above 6 have no box.
    const int32_t ors = a ? m.or_a : m.or_b, ands = a ? m.and_a : m.and_b;
    for (int j = 0; j < 7; ++j) {
      r.Int(p, t::OrBox(g, j), (ors >> j) & 1);
      r.Int(p, t::AndBox(g, j), (ands >> j) & 1);
    }
  }
}

/// Channel k's clamp choice; where the ranges were the clamp's, they are again. A clamp
/// the choice does not offer leaves the current input's own ranges.
void Clamp(Refresh& r, int p, int k, const state::ConfigState& c) {
  namespace rg = res::ranges;
  const std::size_t i = static_cast<std::size_t>(k - 1);
  // Stays negative when the lookup finds no item, which the test below takes as a clamp that is
  // not offered.
  int index = -1;
  r.ui().IndexOfValue(p, rg::Clamp(k), static_cast<double>(c.clamp[i]), &index);
  if (index < 0) return;
  r.ui().SetActiveIndex(p, rg::Clamp(k), index);
  // Without the clamp_ranges flag only the choice is shown and the clamp's action does not run.
  // The callback name carries the channel number: channel 3 gives "cbClamp3".
  if (c.clamp_ranges[i]) r.Action(p, rg::Clamp(k), ui::Event::Commit, "cbClamp" + std::to_string(k));
}

// Works channel by channel: sensor choices with their actions, then the automatic flags, ranges
// and scales, and last the automatic switches' actions.
void Ranges(Refresh& r, state::State& s) {
  namespace rg = res::ranges;
  state::ConfigState& c = s.config;
  const int p = s.panels.panelRanges;
  // The harmonic modes measure with fixed ranges.
  if (s.as_param.mode == config::kModeCE || s.as_param.mode == config::kModeH100) {
    // This changes the records, not just the display, and covers the whole array, including
    // channels beyond rchan_num that the loop below does not show.
    for (state::ChRange& range : c.ch_range) range.i_auto = range.u_auto = 0;
  }
  for (int k = 1; k <= c.rchan_num && k <= state::kMaxChannels; ++k) {
    const std::size_t i = static_cast<std::size_t>(k - 1);
    const state::ChRange& range = c.ch_range[i];
    // A sensor choice refills its range choice, which then gets its value.
    r.Int(p, rg::CurrentSensor(k), c.shunt[i]);
    r.Action(p, rg::CurrentSensor(k), ui::Event::ValueChanged, "cbShunt");
    // Comes after the current sensor's action and before the range is written, so the stored range
    // is looked up in the list that these two leave behind.
    if (k <= state::kClampChannels) Clamp(r, p, k, c);
    r.Int(p, rg::VoltageSensor(k), c.u_shunt[i]);
    r.Action(p, rg::VoltageSensor(k), ui::Event::ValueChanged, "cbUsensor");
    r.Int(p, rg::CurrentAuto(k), range.i_auto);
    r.Int(p, rg::VoltageAuto(k), range.u_auto);
    // Ranges are selected by value, not by position, since the ring's contents depend on the
    // sensor chosen above.
    r.RealItem(p, rg::CurrentRange(k), range.i_range);
    r.RealItem(p, rg::VoltageRange(k), range.u_range);
    r.Real(p, rg::CurrentScale(k), range.i_scale);
    r.Real(p, rg::VoltageScale(k), range.u_scale);
    // Run last, when the switches, ranges and scales of this channel all hold their stored values.
    r.Action(p, rg::CurrentAuto(k), ui::Event::Commit, "cbAutoRangeI");
    r.Action(p, rg::VoltageAuto(k), ui::Event::Commit, "cbAutoRangeU");
  }
}

// The numbers are not padded: 7, 5 and 0 with ":" give "7:5:0".
std::string Joined(int a, int b, int c, const char* sep) {
  return config::Format("%i%s%i%s%i", {a, std::string_view(sep), b, std::string_view(sep), c});
}

void FormulaAndStartStop(Refresh& r, const state::State& s) {
  // The stored text, each line ending in its line feed: the box gets those lines, an
  // empty last one included.
  r.ui().ResetTextBox(s.panels.panelCustom, res::custom::kFormula, s.config.formula);

  namespace ss = res::start_stop;
  const int p = s.panels.panelStartStop;
  const state::AsParam& a = s.as_param;
  // A switch's change action fills its inputs with defaults: the values come after it.
  r.Int(p, ss::kDateSwitch, a.date_limited);
  r.Action(p, ss::kDateSwitch, ui::Event::Commit, "cbFlagStartStop");
  // With the limit off the stored dates and times are not written, and the inputs keep what the
  // switch's action left.
  if (a.date_limited) {
    r.Text(p, ss::kStartDate, Joined(a.start_day, a.start_month, a.start_year, "."));
    r.Text(p, ss::kStopDate, Joined(a.stop_day, a.stop_month, a.stop_year, "."));
    r.Text(p, ss::kStartTime, Joined(a.start_hour, a.start_min, a.start_sec, ":"));
    r.Text(p, ss::kStopTime, Joined(a.stop_hour, a.stop_min, a.stop_sec, ":"));
  }
  r.Int(p, ss::kDurationSwitch, a.duration_limited);
  r.Action(p, ss::kDurationSwitch, ui::Event::Commit, "cbAutostop");
  if (a.duration_limited) {
    r.Text(p, ss::kDuration, Joined(a.dur_hour, a.dur_min, a.dur_sec, ":"));
  }
  r.Int(p, ss::kConditions, a.cond_logging);
  r.Action(p, ss::kConditions, ui::Event::Commit, "cbCondition");
  r.Int(p, ss::kHold, a.cond_hold);
  for (int n = 1; n <= 4; ++n) {
    r.Int(p, ss::StartInput(n), a.start_input[n - 1]);
    r.Int(p, ss::StopInput(n), a.stop_input[n - 1]);
    // Four inputs are joined by three operators, so operator n stands with input n from the second
    // on, and its record index is n - 2: operator 2 is entry 0.
    if (n >= 2) {
      r.Int(p, ss::StartOperator(n), a.start_op[n - 2]);
      r.Int(p, ss::StopOperator(n), a.stop_op[n - 2]);
    }
    // The start and stop inputs have separate callbacks: input 3 gives "cbDI3" and "cbDI3_2".
    r.Action(p, ss::StartInput(n), ui::Event::Commit, "cbDI" + std::to_string(n));
    r.Action(p, ss::StopInput(n), ui::Event::Commit, "cbDI" + std::to_string(n) + "_2");
  }
}

void MainPanel(Refresh& r, state::State& s) {
  ui::Ui& ui = r.ui();
  const state::Panels& P = s.panels;
  r.Text(P.panelHandle, res::main_panel::kFileName, s.as_param.file_name);
  config::ShowSignalList(ui, s);
  // Runs the menu entry's own callback, as a choice from the menu would, instead of only setting a
  // check mark.
  ui.CallMenuCallback(P.menuHandle, s.trans_mode ? res::menu::kStep : res::menu::kContinuous);
  ui.SetMenuAttr(P.menuHandle, res::menu::kSampling, ui::MenuAttr::Checked, s.sample ? 1 : 0);
  // The sampling flag is shown by both the menu and the toolbar; a toolbar handle of 0 means there
  // is none to update.
  if (P.gToolbar) ui.SetToolItemOn(P.gToolbar, 14, s.sample != 0);
}

}  // namespace

// A flag leaves out its page only when it is exactly 1. With a sensor mismatch Ranges does not run
// at all, so the automatic flags in the records also stay untouched in the harmonic modes.
void SetSavedParameter(ui::Ui& ui, state::State& s, int /*analyzer_mismatch*/,
                       int sensor_mismatch, int option_mismatch) {
  Refresh r(ui, s);
  if (option_mismatch != 1) InputsAndOutputs(r, s);
  Options(r, s);
  Wirings(r, s);
  ModePages(r, s);
  Transients(r, s);
  if (sensor_mismatch != 1) Ranges(r, s);
  FormulaAndStartStop(r, s);
  MainPanel(r, s);
}

}  // namespace setupfile
