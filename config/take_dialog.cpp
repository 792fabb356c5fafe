/*
 * Moves the dialog's pages into the configuration and parameter records, after a separate check of
 * the start/stop texts. CheckDialogInput writes no record; TakeDialog reads the same texts with
 * the same reader but ignores how many numbers it got, so it relies on the check having returned
 * 0. Within TakeDialog the order of the blocks matters, because the order-99 page tests the mode
 * taken earlier and may overwrite values of the normal page. Parts that depend on the channel
 * count or the model are taken only where they apply and otherwise keep their former contents. The
 * gating conditions are taken by a call of their own.
 */
#include "config/take_dialog.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "config/catalogue.h"
#include "config/options_page.h"
#include "config/ranges.h"
#include "config/transient_page.h"
#include "resources/quenda_uir.h"
#include "shell/ui/control_values.h"

namespace config {

// Each target is written as soon as its number is read, so after a short reading the remaining
// targets keep their old values. "8: +5:30" gives 8, 5, 30 and returns 3; "1/x" sets only the
// first target and returns 1.
int ReadThreeInts(const std::string& text, int* a, int* b, int* c) {
  int* out[3] = {a, b, c};
  const char* p = text.data();
  const char* const end = p + text.size();
  int got = 0;
  for (; got < 3; ++got) {
    while (p < end && *p == ' ') ++p;
    // std::from_chars accepts a minus sign but no plus, so a plus is skipped here, and only
    // directly before a digit: "+-5" must stay unreadable instead of becoming -5.
    if (end - p > 1 && *p == '+' && p[1] >= '0' && p[1] <= '9') ++p;
    // A number past the int range ends the reading like any other unreadable text.
    int v = 0;
    auto [next, ec] = std::from_chars(p, end, v);
    if (ec != std::errc()) break;
    *out[got] = v;
    // Whatever single character follows a number counts as the separator, so "1.2.2024" and
    // "1/2/2024" read alike. At the end of the text there is nothing to skip, and the pointer must
    // not pass the end.
    p = next == end ? end : next + 1;  // the single separator
  }
  return got;
}

namespace {

/// One text field of the start/stop page and what it must read as: three integers,
/// each within its bounds.
struct TripleField {
  int control;
  const char* form;  // as the operator writes it
  // Inclusive bounds in the order the parts are written, which for a date is day, month, year.
  int lo[3], hi[3];
  bool calendar = false;  // day/month/year: the day must exist in its month
};

// The month must be 1 to 12, because it indexes the table unchecked. By the leap-year rule 2024
// and 2000 have 29 days in February, while 1900 has 28.
int DaysInMonth(int month, int year) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

/// Empty when `text` reads as the field's three integers and nothing else; otherwise
/// why not.
std::string TripleProblem(const TripleField& f, const std::string& text) {
  int v[3] = {0, 0, 0};
  if (ReadThreeInts(text, &v[0], &v[1], &v[2]) != 3) return "it does not read as " + std::string(f.form);
  // Runs before the calendar test, because DaysInMonth may only see months up to 12. The text
  // 31/4/2023 passes these bounds and is then refused, as April has 30 days.
  for (int k = 0; k < 3; ++k)
    if (v[k] < f.lo[k] || v[k] > f.hi[k]) return "a part lies outside " + std::string(f.form);
  // A zero day or month is the zero date a configuration file may bring; any other day
  // must exist in its month.
  if (f.calendar && v[0] > 0 && v[1] > 0 && v[0] > DaysInMonth(v[1], v[2]))
    return "that month has no day " + std::to_string(v[0]);
  return {};
}

/// The start/stop page's limit as one comparable number (year, month, day, h, m, s).
long long InstantOf(const int d[3], const int t[3]) {
  // Each multiplication by 100 makes room for the next two digits: 5/3/2024 at 14:30:00 becomes
  // 20240305143000. The LL factor comes first so that the whole chain is computed in long long; an
  // int could not hold 14 digits. The result serves for ordering only, since differences between
  // two such numbers are not seconds.
  return ((((d[2] * 100LL + d[1]) * 100 + d[0]) * 100 + t[0]) * 100 + t[1]) * 100 + t[2];
}

}  // namespace

// Gathers the fields in use, stops at the first one with a problem, and compares start with stop
// only when all of them have passed.
int CheckDialogInput(ui::Ui& ui, state::State& s) {
  namespace ss = res::start_stop;
  const int p = s.panels.panelStartStop;
  // Bounds only where a part past them has no meaning at all: a configuration file may
  // bring a zero date, which the date limit compares as it is.
  constexpr int kBig = 1 << 30;
  // The hours have no clock limit, as a run may last longer than a day; minutes and seconds stay
  // below 60.
  static constexpr TripleField kDuration{ss::kDuration, "h:m:s", {0, 0, 0}, {kBig, 59, 59}};
  static constexpr TripleField kDates[] = {
      {ss::kStartDate, "day/month/year", {0, 0, 0}, {31, 12, kBig}, true},
      {ss::kStartTime, "h:m:s", {0, 0, 0}, {23, 59, 59}},
      {ss::kStopDate, "day/month/year", {0, 0, 0}, {31, 12, kBig}, true},
      {ss::kStopTime, "h:m:s", {0, 0, 0}, {23, 59, 59}},
  };
  // Holds only the fields whose switch is on, so text left under a switched-off limit cannot block
  // the dialog. The duration comes first and is therefore reported before a bad date.
  std::vector<const TripleField*> fields;
  if (GetI(ui, p, ss::kDurationSwitch)) fields.push_back(&kDuration);
  if (GetI(ui, p, ss::kDateSwitch))
    for (const TripleField& f : kDates) fields.push_back(&f);
  for (const TripleField* f : fields) {
    const std::string text = GetS(ui, p, f->control);
    std::string why = TripleProblem(*f, text);
    // Catches a duration made up of zeros and separators, such as "0:00:00", while "0:00:01"
    // contains another digit and passes. Comparing the address limits this rule to the duration;
    // midnight remains a valid time of day.
    if (why.empty() && f == &kDuration && text.find_first_not_of("0:. ") == std::string::npos)
      why = "a run of no time would end at its first reading";
    if (why.empty()) continue;
    std::string label;
    ui::Value v;
    // If no label text can be had, the message still appears, with an empty name.
    if (ui.GetAttr(p, f->control, ui::Attr::Label, &v) == 0 && std::holds_alternative<std::string>(v))
      label = std::get<std::string>(v);
    ui.MessagePopup(kInputErrorTitle, "\"" + label + "\" is not taken: \"" + text + "\"\n" + why +
                                          "; write it as " + f->form);
    ui.SetActiveTabPage(s.panels.panelPar2, res::par2::kTab, res::par2::kStartStopPage);
    return -1;
  }
  if (GetI(ui, p, ss::kDateSwitch)) {
    // Index 0 holds the date and index 1 the time. The same switch put these four texts through
    // the loop above, so they are known to yield three numbers and the counts need no second test.
    int start[2][3] = {}, stop[2][3] = {};
    ReadThreeInts(GetS(ui, p, ss::kStartDate), &start[0][0], &start[0][1], &start[0][2]);
    ReadThreeInts(GetS(ui, p, ss::kStartTime), &start[1][0], &start[1][1], &start[1][2]);
    ReadThreeInts(GetS(ui, p, ss::kStopDate), &stop[0][0], &stop[0][1], &stop[0][2]);
    ReadThreeInts(GetS(ui, p, ss::kStopTime), &stop[1][0], &stop[1][1], &stop[1][2]);
    // Taken as written: a run limited so ends at its first reading after the start. The
    // zero date a configuration file brings is no date to compare.
    const auto dated = [](const int d[3]) { return d[0] > 0 && d[1] > 0; };
    // Equal instants give no warning, and a warning does not change the result, which stays 0.
    if (dated(start[0]) && dated(stop[0]) && InstantOf(stop[0], stop[1]) < InstantOf(start[0], start[1]))
      ui.MessagePopup(kStopBeforeStartTitle, kStopBeforeStartText);
  }
  return 0;
}

namespace {

/// Channel k's clamp choice, and whether the current-range choice holds its ranges (the
/// clamp's change action filled it, and no sensor choice has refilled it since).
void TakeClamp(ui::Ui& ui, int p, int k, state::ConfigState& c) {
  namespace rg = res::ranges;
  // Channels count from 1 on the panel and from 0 in the records.
  const std::size_t i = static_cast<std::size_t>(k - 1);
  const float nominal = GetF(ui, p, rg::Clamp(k));
  c.clamp[i] = nominal;
  // The range list is read back from the control and compared as a whole with what ClampRanges
  // gives for this clamp. One differing, missing or extra item, or another order, sets the flag to
  // 0.
  std::vector<RangeItem> shown;
  int n = 0;
  ui.ItemCount(p, rg::CurrentRange(k), &n);
  for (int j = 0; j < n; ++j) {
    RangeItem item;
    ui::Value v;
    ui.ItemLabel(p, rg::CurrentRange(k), j, &item.label);
    ui.ItemValue(p, rg::CurrentRange(k), j, &v);
    // A value of another type leaves the item's default value in place for the comparison.
    if (const double* d = std::get_if<double>(&v)) item.value = *d;
    shown.push_back(std::move(item));
  }
  c.clamp_ranges[i] = shown == ClampRanges(nominal) ? 1 : 0;
}

}  // namespace

// Writes straight into the live records, page by page, with no validation and no way back, so
// input has to be refused before this call.
void TakeDialog(ui::Ui& ui, state::State& s) {
  state::ConfigState& c = s.config;
  state::AsParam& a = s.as_param;
  const state::Panels& P = s.panels;
  {  // analog inputs and outputs
    namespace io = res::io;
    const int p = P.panelIO;
    c.io.io_flag1 = GetI(ui, p, io::kGroup1), c.io.io_flag2 = GetI(ui, p, io::kGroup2);
    c.io.o_flag1 = GetI(ui, p, io::kOGroup1), c.io.o_flag2 = GetI(ui, p, io::kOGroup2);
    for (int i = 1; i <= state::kAnalogPorts; ++i) {
      c.io.zero[i - 1] = GetF(ui, p, io::InZero(i));
      c.io.fs[i - 1] = GetF(ui, p, io::InFs(i));
      c.io.o_zero[i - 1] = GetF(ui, p, io::OutZero(i));
      c.io.o_fs[i - 1] = GetF(ui, p, io::OutFs(i));
      std::string v = GetS(ui, p, io::OutVal(i));
      // Clearing the whole buffer first removes the rest of a longer earlier text. At most
      // kOValSize - 1 bytes are copied, so the last byte stays zero and an overlong text is cut
      // but still terminated.
      std::memset(c.io.o_val[i - 1], 0, state::kOValSize);
      std::memcpy(c.io.o_val[i - 1], v.data(), std::min(v.size(), state::kOValSize - 1));
    }
  }
  {  // options
    namespace op = res::param;
    const int p = P.panelParam;
    TakeFileLayout(ui, p, a);
    state::SetFileName(&a, GetS(ui, p, op::kFileName).c_str());
    a.data_file = GetI(ui, p, op::kSaving);
    a.averaging = GetI(ui, p, op::kAveraging);
    double interval = 0;
    ui.GetDouble(p, op::kInterval, &interval);
    // Cuts the interval down to whole hundredths: 1.239 becomes 1.23. The small addend makes up
    // for binary rounding: 0.29 * 100 comes out just below 29, and without it floor would give
    // 0.28.
    a.interval = static_cast<float>(std::floor(interval * 100.0 + 1e-9) / 100.0);
    c.len = GetI(ui, p, op::kLen);
  }
  // Has to be taken before the order-99 block, which tests a.mode.
  a.mode = GetI(ui, P.panelMeas, res::meas::kMode);
  {  // normal page
    namespace n = res::meas_n;
    const int p = P.panelMeasN;
    state::MeasParam0& m = c.meas_param0;
    m.cycle = GetF(ui, p, n::kCycle), m.aver = GetI(ui, p, n::kAver);
    m.coupl_a = GetI(ui, p, n::Coupl(0)), m.sync_a = GetI(ui, p, n::Sync(0));
    m.filt_a = GetI(ui, p, n::Filt(0)), m.scpl_a = GetI(ui, p, n::Scpl(0));
    m.trga_a = GetI(ui, p, n::Trga(0)), m.trgp_a = GetI(ui, p, n::Trgp(0));
    m.trgt_a = GetI(ui, p, n::Trgt(0));
    m.wire = GetI(ui, p, n::kWire), m.aron = GetI(ui, p, n::kAron);
    c.href = GetI(ui, p, n::Href(0));
    // With a single channel the second group's controls are not read, and its values keep what
    // they held.
    if (c.rchan_num > 1) {
      m.coupl_b = GetI(ui, p, n::Coupl(1)), m.sync_b = GetI(ui, p, n::Sync(1));
      m.filt_b = GetI(ui, p, n::Filt(1)), m.scpl_b = GetI(ui, p, n::Scpl(1));
      m.trga_b = GetI(ui, p, n::Trga(1)), m.trgp_b = GetI(ui, p, n::Trgp(1));
      m.trgt_b = GetI(ui, p, n::Trgt(1));
      c.href_b = GetI(ui, p, n::Href(1));
    }
    // Above four channels the slave record is filled too: control groups 2 and 3 are its a and b
    // sides. Its coupling is not read from this page.
    if (c.rchan_num > 4) {
      state::MeasParam0& q = c.meas_param0_slave;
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
    // In this case the order-99 page has the last word: it overwrites the group settings just
    // taken from the normal page, so this block must stay behind that one.
    if (s.as_param.model == state::kModelVaro8 && a.mode == kModeH100) {
      state::MeasParam0* recs[2] = {&c.meas_param0, &c.meas_param0_slave};
      for (int g = 0; g < 4; ++g) {
        // g / 2 chooses the record and g % 2 the side, so group 3 goes to the b side of the slave
        // record.
        state::MeasParam0& r = *recs[g / 2];
        const bool first = g % 2 == 0;
        (first ? r.sync_a : r.sync_b) = GetI(ui, p, h::Sync(g));
        (first ? r.filt_a : r.filt_b) = GetI(ui, p, h::Filt(g));
        (first ? r.scpl_a : r.scpl_b) = GetI(ui, p, h::Scpl(g));
        (first ? r.trga_a : r.trga_b) = GetI(ui, p, h::Trga(g));
        (first ? r.trgp_a : r.trgp_b) = GetI(ui, p, h::Trgp(g));
        (first ? r.trgt_a : r.trgt_b) = GetI(ui, p, h::Trgt(g));
      }
      // Only the slave's wiring is taken here; meas_param0.wire keeps the normal page's value.
      c.meas_param0_slave.wire = GetI(ui, p, h::kWire2);
    }
    // Filled for every model and mode, unlike the records in the condition above.
    state::MeasParamH100& r = c.meas_paramH100;
    r.wire = GetI(ui, p, h::kWire);
    r.sync_a = GetI(ui, p, h::Sync(0)), r.coupl_a = GetI(ui, p, h::Coupl(0));
    r.sync_b = GetI(ui, p, h::Sync(1)), r.coupl_b = GetI(ui, p, h::Coupl(1));
    r.fdiv_a = GetI(ui, p, h::Fdiv(0)), r.fdiv_b = GetI(ui, p, h::Fdiv(1));
    if (c.rchan_num > 4) {
      state::MeasParamH100& q = c.meas_paramH100_slave;
      q.wire = GetI(ui, p, h::kWire2);
      q.sync_a = GetI(ui, p, h::Sync(2)), q.sync_b = GetI(ui, p, h::Sync(3));
      q.fdiv_a = GetI(ui, p, h::Fdiv(2)), q.fdiv_b = GetI(ui, p, h::Fdiv(3));
    }
  }
  {  // CE and flicker pages
    namespace ce = res::meas_h;
    namespace fl = res::meas_f;
    // p stands for the CE panel only; the flicker controls below belong to another panel and must
    // be read with panelMeasF.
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
  if (s.as_param.model == state::kModelVaro8) {
    // The second bound keeps the index within kMaxChannels even if rchan_num is larger.
    for (int k = 1; k <= c.rchan_num && k <= state::kMaxChannels; ++k) {
      c.condV8[static_cast<std::size_t>(k - 1)] = TakeCondV8(ui, P.panelTransV8, k);
    }
  } else {
    TakeTransientPage(ui, P.panelMeasT, c.rchan_num, c.meas_paramTrans);
  }
  {  // ranges
    namespace rg = res::ranges;
    const int p = P.panelRanges;
    for (int k = 1; k <= c.rchan_num && k <= state::kMaxChannels; ++k) {
      state::ChRange& r = c.ch_range[static_cast<std::size_t>(k - 1)];
      r.i_auto = GetI(ui, p, rg::CurrentAuto(k)), r.u_auto = GetI(ui, p, rg::VoltageAuto(k));
      r.i_range = GetF(ui, p, rg::CurrentRange(k)), r.u_range = GetF(ui, p, rg::VoltageRange(k));
      r.i_scale = GetF(ui, p, rg::CurrentScale(k)), r.u_scale = GetF(ui, p, rg::VoltageScale(k));
      c.shunt[static_cast<std::size_t>(k - 1)] = GetI(ui, p, rg::CurrentSensor(k));
      c.u_shunt[static_cast<std::size_t>(k - 1)] = GetI(ui, p, rg::VoltageSensor(k));
      // Channels above kClampChannels have no clamp choice to take, so their clamp entries are not
      // touched here.
      if (k <= state::kClampChannels) TakeClamp(ui, p, k, c);
    }
  }
  {  // custom formula
    // Emptied first because the lines are appended. Each line gets a newline, the last one
    // included, so the stored text ends with one unless the box has no lines.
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
    // With the switch off, the former dates stay in the record and only date_limited tells that
    // they do not count; the duration below works the same way.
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

// Kept apart from TakeDialog, which does not write these fields, so a caller has to run both to
// take the whole start/stop page.
void TakeGating(ui::Ui& ui, state::State& s) {
  namespace ss = res::start_stop;
  const int p = s.panels.panelStartStop;
  state::AsParam& a = s.as_param;
  a.cond_logging = GetI(ui, p, ss::kConditions);
  a.cond_hold = GetI(ui, p, ss::kHold);
  // A ticked box of input n stands for that input's bit of the digital-input word.
  for (int n = 1; n <= 4; ++n) {
    // Input 3 gives 1 << 2, that is 4. An unticked box stores 0, so one number tells both whether
    // the input takes part and which bit it is.
    const int bit = 1 << (n - 1);
    a.start_input[n - 1] = GetI(ui, p, ss::StartInput(n)) != 0 ? bit : 0;
    a.stop_input[n - 1] = GetI(ui, p, ss::StopInput(n)) != 0 ? bit : 0;
    // Input 1 has no operator, so the operator of input n is stored at n - 2: inputs 2 to 4 fill
    // slots 0 to 2.
    if (n >= 2) {
      a.start_op[n - 2] = GetI(ui, p, ss::StartOperator(n));
      a.stop_op[n - 2] = GetI(ui, p, ss::StopOperator(n));
    }
  }
}

}  // namespace config
