// A set-up made on the panels, saved, the program thrown away, a new one started on the
// same analyzer and the file loaded: every record, the signal list with its marks, the
// settings script and, connected, the log header are what they were.

#include <gtest/gtest.h>

#include "config/catalogue.h"
#include "config/signal_list.h"
#include "config/signal_panel.h"
#include "tests/setupfile/expect_same.h"
#include "tests/setupfile/program.h"
#include "tests/support/case_name.h"

namespace setupfile_test {
namespace {

// Sets up a program through its panels, saves the set-up, loads it in a second program and expects
// no difference. RoundTrip compares the captured records, the text of setting.cfg and the bytes of
// a second save, over models, modes and clamps. Connected stays in the normal mode but also opens
// a session on each side and compares log header and value list. Both suites call MakeSetUp, which
// sets the mode, before PickValues, which picks from that mode's catalogue, and both confirm the
// second program once before they load.
struct Case {
  const char* model;
  int mode;
  bool clamps;  // current ranges picked from clamp range lists
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.model << " mode " << c.mode << (c.clamps ? " with clamps" : " without clamps");
}

// The mode indexes the array, so it has to stay within 0 to 4. Test names may hold only letters,
// digits and underscores, so PrintTo's text with its spaces would not do: {"VARO1", 2, true}
// becomes VARO1_Flicker_WithClamps.
std::string Name(const ::testing::TestParamInfo<Case>& i) {
  const char* modes[] = {"Normal", "CeHarmonics", "Flicker", "Harmonics99", "Transients"};
  return std::string(i.param.model) + "_" + modes[i.param.mode] +
         (i.param.clamps ? "_WithClamps" : "_WithoutClamps");
}

/// A value for a numeric control, or the last item of a ring.
void Vary(Program& p, int panel, int control, const ui::Value& numeric) {
  // Last refuses a control with fewer than two items, as a plain numeric one has, and only then is
  // the number entered.
  if (!p.Last(panel, control)) p.Enter(panel, control, numeric);
}

/// The operator's set-up on every page the mode leaves usable, confirmed with logging.
void MakeSetUp(Program& p, int mode, const fs::path& log, bool clamps = false) {
  // Most results of Enter and Last are ignored on purpose: a control hidden or dimmed on this
  // model or in this mode is passed over, so one sequence serves every case.
  const state::Panels& P = p.s.panels;
  namespace op = res::param;
  // With saving on, the Confirm at the end announces the log file chooser to the headless operator
  // before it clicks OK.
  p.Enter(P.panelParam, op::kSaving, 1);
  p.Enter(P.panelParam, op::kInterval, 0.53);
  p.Enter(P.panelParam, op::kLinesPerFile, 700);
  p.Enter(P.panelParam, op::kDateTimeCols, 0);
  p.Enter(P.panelParam, op::kLen, 1);
  Vary(p, P.panelParam, op::kAveraging, 3);
  Vary(p, P.panelParam, op::kCopyMode, 1);
  namespace io = res::io;
  p.Enter(P.panelIO, io::kGroup1, 1);
  p.Enter(P.panelIO, io::kOGroup1, 1);
  p.Enter(P.panelIO, io::InZero(1), -2.5);
  p.Enter(P.panelIO, io::InFs(2), 7.25);
  p.Enter(P.panelIO, io::OutFs(3), 12.5);
  p.Enter(P.panelIO, io::OutVal(2), std::string(" Prms:2"));
  // Ranges first: the harmonic modes lock the auto-range switches, which they need off.
  const bool harmonic = mode == config::kModeCE || mode == config::kModeH100;
  namespace rg = res::ranges;
  for (int k = 1; k <= p.s.config.rchan_num; ++k) {
    p.Enter(P.panelRanges, rg::CurrentAuto(k), 0);
    // Outside the harmonic modes channel 1 keeps its voltage auto-range on while the others go
    // off, so both switch positions pass through the file.
    p.Enter(P.panelRanges, rg::VoltageAuto(k), k == 1 && !harmonic ? 1 : 0);
    // Channel 2's clamp is chosen before its sensor, whose own ranges then replace the
    // clamp's where the sensor choice offers another input.
    if (clamps && k <= 2) p.Last(P.panelRanges, rg::Clamp(k));
    if (k == 2) p.Last(P.panelRanges, rg::CurrentSensor(k));
    if (k == 3) p.Last(P.panelRanges, rg::VoltageSensor(k));
    // Channels 1 and 2 take the last clamp of their lists; channel 3 is given the value 40.0
    // instead.
    if (clamps && k == 3) p.Enter(P.panelRanges, rg::Clamp(k), 40.0);
    // Ranges are picked after sensor and clamp, since those choices can replace the list the range
    // is picked from.
    p.Last(P.panelRanges, rg::VoltageRange(k));
    p.Last(P.panelRanges, rg::CurrentRange(k));
    // Differs by channel, 1.25 for channel 1 and 2.0 for channel 4, so values loaded into the
    // wrong channel would show.
    p.Enter(P.panelRanges, rg::CurrentScale(k), 1.0 + k / 4.0);
    p.Enter(P.panelRanges, rg::VoltageScale(k), 2.5);
  }
  // The one entry that must be accepted, since the rest of the test relies on the mode. The pages
  // of the other modes are still tried below.
  ASSERT_TRUE(p.Enter(P.panelMeas, res::meas::kMode, mode)) << "mode " << mode;
  namespace n = res::meas_n;
  p.Enter(P.panelMeasN, n::kCycle, 0.25);
  p.Enter(P.panelMeasN, n::kAver, 4);
  p.Last(P.panelMeasN, n::kWire);
  p.Enter(P.panelMeasN, n::kAron, 1);
  p.Last(P.panelMeasN, n::kWire2);
  for (int g = 0; g < 4; ++g) {
    for (int c : {n::Coupl(g), n::Sync(g), n::Filt(g), n::Scpl(g)}) p.Last(P.panelMeasN, c);
    // Where this is no ring, groups 0 to 3 get 2 to 5, again a different value for each group.
    Vary(p, P.panelMeasN, n::Href(g), 2 + g);
    Vary(p, P.panelMeasN, n::Trga(g), 1);
  }
  namespace h = res::meas_h100;
  p.Last(P.panelMeasH100, h::kWire);
  p.Last(P.panelMeasH100, h::kWire2);
  for (int g = 0; g < 4; ++g) {
    for (int c : {h::Coupl(g), h::Sync(g), h::Filt(g)}) p.Last(P.panelMeasH100, c);
    Vary(p, P.panelMeasH100, h::Fdiv(g), 3 + g);
    Vary(p, P.panelMeasH100, h::Trgp(g), 1);
  }
  p.Enter(P.panelMeasH, res::meas_h::kMinutes, 12);
  p.Enter(P.panelMeasH, res::meas_h::kEdit, 1);
  p.Enter(P.panelMeasF, res::meas_f::kSeconds, 30);
  namespace t = res::meas_t;
  p.Enter(P.panelMeasT, t::kRec, 0.2);
  p.Enter(P.panelMeasT, t::kPre, 10);
  p.Last(P.panelMeasT, t::kWire);
  p.Enter(P.panelMeasT, t::Lia(0), 1.5);
  p.Enter(P.panelMeasT, t::Dt(1), 0.125);
  p.Enter(P.panelMeasT, t::OrBox(0, 2), 1);
  p.Enter(P.panelMeasT, t::AndBox(1, 5), 1);
  namespace v = res::trans_v8;
  p.Enter(P.panelTransV8, v::Lib(2), 3.5);
  p.Enter(P.panelTransV8, v::AndBox(3), 1);
  p.Last(P.panelTransV8, v::Src(1));
  p.Enter(P.panelTransV8, v::Dur(4), 0.75);
  namespace ss = res::start_stop;
  p.Enter(P.panelStartStop, ss::kDurationSwitch, 1);
  p.Enter(P.panelStartStop, ss::kDuration, std::string("01:02:03"));
  p.Enter(P.panelCustom, res::custom::kFormula, std::string("Utrms1*2\nP1+1"));
  // Confirmed last, when every page has its values.
  ASSERT_EQ(p.Confirm(log), 0);
}

/// Three values of the mode's catalogue, the first one plotted in graph 2.
void PickValues(Program& p) {
  state::ConfigState& c = p.s.config;
  for (int e = 0; e < 3 && e < static_cast<int>(c.sig_list.size()); ++e) {
    // Set anew for each pick, because Pick gets its address and could change it.
    int to = 3;
    config::Pick(c, e, 1, &to, 0);
  }
  // Pick is handed the configuration only, without the user interface, so the list on the panel is
  // brought up to date here.
  config::ShowSignalList(p.ui, p.s);
  // Without items there is nothing to check or click, and items[0] below would be out of range.
  if (c.signals.items.empty()) return;
  const int main = p.s.panels.panelHandle;
  ASSERT_EQ(p.ui.UserCheckItem(main, res::main_panel::kSignalList, 0, true), 0);
  ASSERT_EQ(p.ui.UserRightClick(main, res::main_panel::kSignalList, 0), 0);
  // The mark is read back from the item's text, which proves that the clicks took effect before
  // anything is saved.
  ASSERT_EQ(config::MarkOf(c.signals.items[0].text), 2);
}

class RoundTrip : public Workspace, public ::testing::WithParamInterface<Case> {};

TEST_P(RoundTrip, TheLoadedSetUpIsTheSavedOne) {
  const Case c = GetParam();
  const fs::path file = dir / "setup.qcf", log = dir / "run.txt";
  setupfile::SetupRecords saved;
  std::string script;
  {
    // Start destroys the program before it, so this reference dies with the block and cannot be
    // used once the second program runs.
    Program& p = Start(EveryMode(c.model));
    ASSERT_TRUE(p.started);
    MakeSetUp(p, c.mode, log, c.clamps);
    PickValues(p);
    // Written straight into the state, not entered on a panel; it has to precede the save to get
    // into the file.
    p.s.config.xtrig_A = {1, 2, 0.5f, 1.5f};
    ASSERT_EQ(p.Save(file), 0);
    if (c.clamps) {
      EXPECT_EQ(p.s.config.ch_range[0].i_range, 2000.0f) << "the largest clamp's top range";
    }
    ASSERT_TRUE(fs::exists(file));
    saved = setupfile::CaptureSetup(p.ui, p.s);
    script = FileText(dir / "setting.cfg");
    EXPECT_EQ(saved.as_param.mode, c.mode);
    // 0.53 has no exact binary form, so the float constant is needed: the double 0.53 is a
    // different number.
    EXPECT_EQ(saved.as_param.interval, 0.53f);
  }
  // Left in place, the first program's script would match even if the load wrote none.
  fs::remove(dir / "setting.cfg");
  Program& q = Start(EveryMode(c.model));
  ASSERT_TRUE(q.started);
  ASSERT_EQ(q.Confirm(log), 0);  // a first confirmation makes loading possible
  ASSERT_EQ(q.Load(file, log), 0);
  const setupfile::SetupRecords loaded = setupfile::CaptureSetup(q.ui, q.s);
  ExpectSame(saved, loaded);
  EXPECT_EQ(FileText(dir / "setting.cfg"), script);
  ASSERT_EQ(q.Save(dir / "again.qcf"), 0);
  // Compared inside EXPECT_TRUE so that a failure prints the message and not the contents of both
  // files.
  EXPECT_TRUE(FileText(dir / "again.qcf") == FileText(file)) << "the same bytes saved again";
}

// Three models, five modes and two clamp settings give 30 cases.
std::vector<Case> EveryModelModeAndClamp() {
  std::vector<Case> cases;
  for (const char* model : {"VARO1", "VARO4", "VARO8"})
    for (int mode = 0; mode <= 4; ++mode)
      for (bool clamps : {false, true}) cases.push_back({model, mode, clamps});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Models, RoundTrip, ::testing::ValuesIn(EveryModelModeAndClamp()), Name);

}  // namespace
}  // namespace setupfile_test

namespace setupfile_test {
namespace {

/// The log file's header line and the value-list text of a session opened on the
/// simulator and closed again.
struct Session {
  std::string header, values;
};
// Uses EXPECT throughout, because the ASSERT macros need a function that returns void. The list
// and the header are both taken while the session is open.
Session Connect(Program& p) {
  Session out;
  const int bar = p.s.panels.menuHandle;
  EXPECT_EQ(p.ui.UserMenu(bar, res::menu::kInitVaro), 0);
  EXPECT_EQ(p.s.VAROX_open.load(), 1);
  out.values = p.s.config.signals.text;
  const std::string log = FileText(p.s.first_log_file);
  // Without a line end find gives npos and the whole text is taken; an empty log gives an empty
  // header, which the caller rejects.
  out.header = log.substr(0, log.find('\n'));
  EXPECT_EQ(p.ui.UserMenu(bar, res::menu::kCloseSession), 0);
  EXPECT_EQ(p.s.VAROX_open.load(), 0);
  return out;
}

class Connected : public Workspace, public ::testing::WithParamInterface<const char*> {};

TEST_P(Connected, TheLoadedSetUpConfiguresAndLogsAsTheSavedOne) {
  const fs::path file = dir / "setup.qcf", log = dir / "run.txt";
  Session before;
  std::string script;
  {
    // The bare model name is enough, without EveryMode's options, as only the normal mode is used.
    Program& p = Start(GetParam());
    ASSERT_TRUE(p.started);
    MakeSetUp(p, config::kModeNormal, log);
    PickValues(p);
    // Saved before the session is opened, so nothing the session changes can reach the file.
    ASSERT_EQ(p.Save(file), 0);
    script = FileText(dir / "setting.cfg");
    before = Connect(p);
  }
  // Two empty texts would compare equal and prove nothing, so both must hold something first.
  ASSERT_FALSE(before.header.empty());
  ASSERT_FALSE(before.values.empty());
  fs::remove(dir / "setting.cfg");
  Program& q = Start(GetParam());
  ASSERT_TRUE(q.started);
  ASSERT_EQ(q.Confirm(log), 0);
  ASSERT_EQ(q.Load(file, log), 0);
  EXPECT_EQ(FileText(dir / "setting.cfg"), script);
  const Session after = Connect(q);
  EXPECT_EQ(after.header, before.header);
  EXPECT_EQ(after.values, before.values);
}

INSTANTIATE_TEST_SUITE_P(Models, Connected, ::testing::Values("VARO1", "VARO4", "VARO8"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace setupfile_test
