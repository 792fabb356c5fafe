/*
 * Checks what the set-up dialog leaves behind when it is confirmed, refused or cancelled: the
 * shared state records, the controls of the panels and the script setting.cfg. A typical test
 * loads a device model, puts values into controls, then confirms or fires a control callback
 * itself, and reads the outcome back. Messages and file choosers open during the call under test,
 * so the operator's answers are queued on op before it. The last test needs no dialog and covers
 * the integer reader that the date texts go through.
 */
#include "config/dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <fstream>
#include <sstream>

#include "config/signal_panel.h"
#include "config/take_dialog.h"
#include "config/transient_page.h"
#include "measure/log_files.h"
#include "resources/quenda_uir.h"
#include "tests/config/dialog_fixture.h"
#include "tests/support/case_name.h"

namespace config {
namespace {

// The sampling setting follows the mode: transient forces it to 1 and normal leaves the menu entry
// usable, while the other modes hold it at 0. All cases run on one dialog, so H100 straight after
// transient also shows that the 1 does not survive a later confirmation.
TEST_F(Dialog, ConfirmationSetsTheSamplingModePerMeasuringMode) {
  UseModel(state::kModelVaro4);
  struct Case {
    int mode;
    // sample is the value kept in the state; checked and dimmed are how the menu entry must
    // present it.
    int sample, checked, dimmed;
  } cases[] = {
      {kModeCE, 0, 0, 1},        {kModeNormal, 0, 0, 0}, {kModeTransient, 1, 1, 1},
      {kModeH100, 0, 0, 1},      {kModeFlicker, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(Confirm(c.mode), 0);
    EXPECT_EQ(state.as_param.mode, c.mode);
    EXPECT_EQ(state.sample, c.sample);
    EXPECT_EQ(MenuInt(res::menu::kSampling, ui::MenuAttr::Checked), c.checked);
    EXPECT_EQ(MenuInt(res::menu::kSampling, ui::MenuAttr::Dimmed), c.dimmed);
    // The confirmation refills the main panel's list, so its length has to equal the catalogue of
    // the mode just taken and not that of the case before.
    EXPECT_EQ(Count(state.panels.panelHandle, res::main_panel::kAvailableList),
              CatalogueSize(c.mode));
    EXPECT_TRUE(std::filesystem::exists("setting.cfg"));
  }
}

// The wiring chosen on the panel must reach both the script and the channel table. Wiring 2
// occupies channel 14; the CE confirmation afterwards has to release it again although the control
// still holds 2.
TEST_F(Dialog, ConfirmationWritesTheScriptAndTheChannelTableOfTheMode) {
  UseModel(state::kModelVaro4);
  ui.SetValue(state.panels.panelMeasN, res::meas_n::kWire, 2);
  ASSERT_EQ(Confirm(kModeNormal), 0);
  std::ifstream f("setting.cfg");
  std::stringstream ss;
  ss << f.rdbuf();
  // The newline is part of the search, so nothing may follow the command on its line.
  EXPECT_NE(ss.str().find("MODE 0;*OPC?\n"), std::string::npos);
  EXPECT_NE(ss.str().find("WIRE 2;ARON 0;*OPC?\n"), std::string::npos);
  EXPECT_TRUE(ChannelInUse(state.config.chnl, 14));
  ASSERT_EQ(Confirm(kModeCE), 0);  // CE harmonics use wiring 0
  EXPECT_FALSE(ChannelInUse(state.config.chnl, 14));
}

// Logging under conditions needs one digital input among the signals. Confirming three times must
// not add it three times: one Dinput1 stays in the record, and one row in the visible list.
TEST_F(Dialog, GatedLoggingKeepsOneDigitalInputOverConfirmations) {
  UseModel(state::kModelVaro4);
  ui.SetValue(state.panels.panelStartStop, res::start_stop::kConditions, 1);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Confirm(kModeNormal), 0);
  ASSERT_EQ(state.config.signals.items.size(), 1u);
  EXPECT_EQ(state.config.signals.items[0].text, "Dinput1");
  EXPECT_EQ(Count(state.panels.panelHandle, res::main_panel::kSignalList), 1);
}

// Cancelling the chooser is not a refusal of the dialog: the confirmation still returns 0, but the
// flag, the switch on the page and the lamp on the main panel all go back to off together.
TEST_F(Dialog, CancelledLogFileChoiceSwitchesLoggingOff) {
  UseModel(state::kModelVaro4);
  ui.SetValue(state.panels.panelParam, res::param::kSaving, 1);
  // The second argument is the operator's answer. These tests use 0 for a cancelled choice, 1 for
  // picking a file that exists and 2 for naming a new one.
  op.ExpectFile(measure::kLogChooserTitle, 0);
  ASSERT_EQ(Confirm(kModeNormal), 0);
  EXPECT_EQ(state.as_param.data_file, 0);
  // Starting from -1 keeps a read that delivers nothing from passing as the expected 0.
  int v = -1;
  ui.GetInt(state.panels.panelParam, res::param::kSaving, &v);
  EXPECT_EQ(v, 0);
  ui.GetInt(state.panels.panelHandle, res::main_panel::kSavingLed, &v);
  EXPECT_EQ(v, 0);
}

// The confirmation's chooser is the log files' own: a read-only file is refused and the
// chooser comes again.
TEST_F(Dialog, AReadOnlyLogFileIsRefusedAndTheChooserComesAgain) {
  UseModel(state::kModelVaro4);
  const std::string locked = "dialog_locked.txt", fresh = "dialog_fresh.txt";
  // The unnamed stream closes at the end of the statement, so the row is on disk before the
  // permissions change.
  std::ofstream(locked) << "row\n";
  ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
  // A file left by an earlier run would make this an existing file, while the answer below stands
  // for a new one.
  std::remove(fresh.c_str());
  ui.SetValue(state.panels.panelParam, res::param::kSaving, 1);
  op.ExpectFile(measure::kLogChooserTitle, 1, locked);
  op.ExpectMessage("Error", "This is a read-only file. Select the another one");
  op.ExpectFile(measure::kLogChooserTitle, 2, fresh);
  ASSERT_EQ(Confirm(kModeNormal), 0);
  std::remove(locked.c_str());
  EXPECT_EQ(op.Report(), "");
  EXPECT_EQ(state.as_param.data_file, 1);
  EXPECT_STREQ(state.as_param.file_name, fresh.c_str());
}

// The set-up holds 259 characters of path: a longer one would be cut to a name nobody
// chose, so it is refused and the chooser comes again.
TEST_F(Dialog, ALogFilePathTooLongForTheSetUpIsRefused) {
  UseModel(state::kModelVaro4);
  const std::string fresh = "dialog_short.txt";
  std::remove(fresh.c_str());
  // Three folders of 90 characters, two separators and "/run.txt" give 270 + 2 + 8 = 280
  // characters, which is over the 259 that fit.
  const std::string folder(90, 'f');
  const std::string long_path = folder + "/" + folder + "/" + folder + "/run.txt";
  // If the field in the record ever grows past this length, the test stops here instead of waiting
  // for a refusal that no longer comes.
  ASSERT_GT(long_path.size(), sizeof(state::AsParam::file_name) - 1);
  ui.SetValue(state.panels.panelParam, res::param::kSaving, 1);
  op.ExpectFile(measure::kLogChooserTitle, 2, long_path);
  // The message has to state the actual length, here 280, so the text is built from the path and
  // not written out.
  op.ExpectMessage("Error", "The path is too long (" + std::to_string(long_path.size()) +
                                " characters, at most 259)", ui::Match::Substring);
  op.ExpectFile(measure::kLogChooserTitle, 2, fresh);
  ASSERT_EQ(Confirm(kModeNormal), 0);
  EXPECT_EQ(op.Report(), "");
  EXPECT_EQ(state.as_param.data_file, 1);
  EXPECT_STREQ(state.as_param.file_name, fresh.c_str());
  std::remove(fresh.c_str());
}

// Wiring codes that leave a pair with a single group must dim the sync and target controls of its
// second group, and codes with two groups must enable them again. kWire governs group B, kWire2
// group D.
TEST_F(Dialog, SingleGroupWiringsDimTheSecondGroup) {
  UseModel(state::kModelVaro8);
  const int p = state.panels.panelMeasN;
  struct Case {
    int control, code, group;
    bool dimmed;
  } cases[] = {{res::meas_n::kWire, 8, state::kGroupB, true},
               {res::meas_n::kWire, 2, state::kGroupB, false},
               {res::meas_n::kWire2, 0, state::kGroupD, true},
               {res::meas_n::kWire2, 1, state::kGroupD, false},
               {res::meas_n::kWire, 9, state::kGroupB, true},
               {res::meas_n::kWire, 11, state::kGroupB, true}};
  for (const Case& c : cases) {
    ui.SetValue(p, c.control, c.code);
    // The dimming is worked out in the callback of the wiring control, so it is fired after each
    // new value and before the controls are looked at.
    ui.CallCtrlCallback(p, c.control, ui::Event::ValueChanged, 0, 0);
    EXPECT_EQ(Dimmed(p, res::meas_n::Sync(c.group)), c.dimmed) << c.code;
    EXPECT_EQ(Dimmed(p, res::meas_n::Trgt(c.group)), c.dimmed) << c.code;
  }
  // The loop ended on code 11, which has no second group. Going back to 2 brings group B to life,
  // and its sync list must then offer channels 3 and 4 besides L and E.
  ui.SetValue(p, res::meas_n::kWire, 2);
  ui.CallCtrlCallback(p, res::meas_n::kWire, ui::Event::ValueChanged, 0, 0);
  auto ring = ui.ViewControl(p, res::meas_n::Sync(state::kGroupB));
  ASSERT_TRUE(ring);
  std::string labels;
  // A space follows each label, the last one included, so one comparison checks the number, the
  // order and the wording of the entries.
  for (const auto& it : ring->items) labels += it.label + " ";
  EXPECT_EQ(labels, "L E U3 I3 U4 I4 ");
}

// Both boxes are set first and then the callback of one runs: the box just committed wins and the
// other is cleared. The second half does the same the other way round, starting from AND set and
// OR cleared.
TEST_F(Dialog, AndAndOrBoxesOfAChannelExcludeEachOther) {
  UseModel(state::kModelVaro8);
  const int p = state.panels.panelTransV8;
  // The first and the last channel stand for the row.
  for (int k : {1, 8}) {
    ui.SetValue(p, res::trans_v8::OrBox(k), 1);
    ui.SetValue(p, res::trans_v8::AndBox(k), 1);
    ui.CallCtrlCallback(p, res::trans_v8::AndBox(k), ui::Event::Commit, 0, 0);
    int v = -1;
    ui.GetInt(p, res::trans_v8::OrBox(k), &v);
    EXPECT_EQ(v, 0) << k;
    ui.SetValue(p, res::trans_v8::OrBox(k), 1);
    ui.CallCtrlCallback(p, res::trans_v8::OrBox(k), ui::Event::Commit, 0, 0);
    ui.GetInt(p, res::trans_v8::AndBox(k), &v);
    EXPECT_EQ(v, 0) << k;
  }
}

// The list of current ranges has two sources. Committing a clamp value of 20.0 gives six ranges
// starting at 625 mA, while choosing the sensor takes the ranges from the text in iranges_int.
TEST_F(Dialog, ClampAndSensorChoicesRefillTheRangeChoice) {
  UseModel(state::kModelVaro4);
  const int p = state.panels.panelRanges;
  ui.SetValue(p, res::ranges::Clamp(2), 20.0);
  ui.CallCtrlCallback(p, res::ranges::Clamp(2), ui::Event::Commit, 0, 0);
  auto view = ui.ViewControl(p, res::ranges::CurrentRange(2));
  ASSERT_TRUE(view);
  ASSERT_EQ(view->items.size(), 6u);
  EXPECT_EQ(view->items[0].label, "625.000000 mA");
  // Each line starts with the number of ranges that follow, in amperes. Input 2 must use the
  // second line: three entries, the last one 0.6 shown as 600.000000 mA. The first line would give
  // a single entry.
  state.config.iranges_int = "1,5\n3,0.15,0.3,0.6\n";
  ui.CallCtrlCallback(p, res::ranges::CurrentSensor(2), ui::Event::ValueChanged, 0, 0);
  view = ui.ViewControl(p, res::ranges::CurrentRange(2));
  ASSERT_EQ(view->items.size(), 3u);
  EXPECT_EQ(view->items[2].label, "600.000000 mA");
  // With auto-ranging on, a manual range has no use, so its list is dimmed.
  ui.SetValue(p, res::ranges::CurrentAuto(2), 1);
  ui.CallCtrlCallback(p, res::ranges::CurrentAuto(2), ui::Event::Commit, 0, 0);
  EXPECT_TRUE(Dimmed(p, res::ranges::CurrentRange(2)));
}

// A pick of orders 1 to 5 becomes five rows in the signal list but one command in the text.
// Confirming comes first because it fills the catalogue list for the mode. Deleting everything
// must also hide the trigger control.
TEST_F(Dialog, PickingFromTheCatalogueListFillsTheSignalListAndText) {
  UseModel(state::kModelVaro4);
  ASSERT_EQ(Confirm(kModeCE), 0);
  const int m = state.panels.panelHandle;
  ui.SetActiveIndex(m, res::main_panel::kAvailableList, 1);  // Uharm1
  ui.SetValue(m, res::main_panel::kOrderFrom, 1);
  ui.SetValue(m, res::main_panel::kOrderTo, 5);
  ui.CallCtrlCallback(m, res::main_panel::kAvailableList, ui::Event::LeftDoubleClick, 0, 0);
  EXPECT_EQ(Count(m, res::main_panel::kSignalList), 5);
  std::string line;
  ui.GetLine(m, res::main_panel::kCommandLine, 0, &line);
  EXPECT_EQ(line, "HUAM1? (1:5)");
  ui.SetActiveIndex(m, res::main_panel::kSignalList, 0);
  ui.CallMenuCallback(state.panels.menuHandle, res::menu::kDeleteAll);
  EXPECT_EQ(Count(m, res::main_panel::kSignalList), 0);
  ui::Value visible = 1;
  ui.GetAttr(m, res::main_panel::kTrigger, ui::Attr::Visible, &visible);
  EXPECT_EQ(std::get<int>(visible), 0);
}

// One pick from the catalogue with the orders the operator types, and what must come of it.
struct OrderRange {
  const char* name;
  int mode, entry;  // catalogue position of the ranged value
  int from, to;     // as typed into the fields
  const char* text;     // the value-list text taken
  const char* caption;  // the range shown beside the fields
  const char* message;  // empty: taken as typed
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const OrderRange& c, std::ostream* os) { *os << c.name; }

class OrderRanges : public Dialog, public ::testing::WithParamInterface<OrderRange> {};

// Selecting an entry shows its permitted range; OK then limits the typed orders to it and writes
// the command. The message is queued before the click because it comes up while the click is
// handled.
TEST_P(OrderRanges, AreTakenWithinWhatTheValueOffersAndACorrectionIsSaid) {
  const OrderRange& r = GetParam();
  UseModel(state::kModelVaro4);
  ASSERT_EQ(Confirm(r.mode), 0);
  const int m = state.panels.panelHandle;
  namespace mp = res::main_panel;
  ui.SetActiveIndex(m, mp::kAvailableList, r.entry);
  ui.CallCtrlCallback(m, mp::kAvailableList, ui::Event::ValueChanged, 0, 0);
  ui::Value caption;
  ui.GetAttr(m, mp::kRangeCaption, ui::Attr::Label, &caption);
  EXPECT_EQ(std::get<std::string>(caption), r.caption);
  ui.UserSetValue(m, mp::kOrderFrom, r.from);
  ui.UserSetValue(m, mp::kOrderTo, r.to);
  if (*r.message) op.ExpectMessage(kOrdersTakenTitle, r.message);
  ui.UserClick(m, mp::kRangeOk);
  std::string line;
  ui.GetLine(m, mp::kCommandLine, 0, &line);
  EXPECT_EQ(line, r.text);
}

// Numbers outside the range are pulled in silently: 0 to 150 becomes 1 to 40, and index 20 becomes
// 11. A TO below FROM is raised to FROM, and only that correction is announced. The upper limit
// depends on mode and entry: 40 orders in CE, 99 in H100, 11 for the variables.
INSTANTIATE_TEST_SUITE_P(
    Picks, OrderRanges,
    ::testing::Values(
        OrderRange{"within the range", kModeCE, 1, 2, 7, "HUAM1? (2:7)", "Orders 1 to 40", ""},
        OrderRange{"beyond both ends", kModeCE, 1, 0, 150, "HUAM1? (1:40)", "Orders 1 to 40", ""},
        OrderRange{"to below from", kModeCE, 1, 5, 2, "HUAM1? (5:5)", "Orders 1 to 40",
                   "Orders 5 to 5 of Uharm1 taken: TO 2 lay below FROM 5."},
        OrderRange{"order 99 mode", kModeH100, 0, 90, 99, "HIAM1? (90:99)", "Orders 1 to 99", ""},
        OrderRange{"variables", kModeCE, 18, 3, 20, "VAR? (3:11)", "Indices 1 to 11", ""}),
    [](const auto& info) { return test_support::CaseWords(info.param.name); });

// A failed confirmation returns -1 and must leave neither a script nor a changed flag, so the
// operator can simply try again.
TEST_F(Dialog, TransientOnlyEditingWithoutASessionFailsAndWritesNothing) {
  UseModel(state::kModelVaro8);
  state.config.transient_only = 1;
  op.ExpectMessage(kTocrErrorTitle, kTocrErrorText);
  EXPECT_EQ(Confirm(kModeTransient), -1);
  EXPECT_FALSE(std::filesystem::exists("setting.cfg"));
  EXPECT_EQ(state.config.transient_only, 1);  // the dialog stays open for another try
}

TEST_F(Dialog, CancellingTransientOnlyEditingGivesTheModeChoiceBack) {
  UseModel(state::kModelVaro4);
  state.config.transient_only = 1;
  // The flag, the dimmed mode choice and the open popup are put in place by hand; they are the
  // situation that Cancel has to undo without writing a script.
  ui.SetAttr(state.panels.panelMeas, res::meas::kMode, ui::Attr::Dimmed, 1);
  ui.InstallPopup(state.panels.panelPar2);
  EXPECT_EQ(ui.CallCtrlCallback(state.panels.panelPar2, res::par2::kCancel, ui::Event::Commit,
                                0, 0),
            0);
  EXPECT_EQ(state.config.transient_only, 0);
  EXPECT_FALSE(Dimmed(state.panels.panelMeas, res::meas::kMode));
  EXPECT_FALSE(std::filesystem::exists("setting.cfg"));
}

// Choosing a mode turns to its tab and dims the other five. CE and H100 also dim the automatic
// current ranges; the cases alternate so that the dimming is seen to be lifted as well as set.
TEST_F(Dialog, ModeChoiceShowsOnlyItsPageAndDimsAutoRangesInHarmonicModes) {
  UseModel(state::kModelVaro8);
  const int p = state.panels.panelMeas;
  struct Case {
    int mode, tab;
    bool autos_dimmed;
  } cases[] = {{kModeCE, 1, true}, {kModeNormal, 0, false}, {kModeH100, 3, true},
               {kModeTransient, 5, false}, {kModeFlicker, 2, false}};
  for (const Case& c : cases) {
    ui.SetValue(p, res::meas::kMode, c.mode);
    ui.CallCtrlCallback(p, res::meas::kMode, ui::Event::Commit, 0, 0);
    int active = -1;
    ui.GetActiveTabPage(p, res::meas::kTab, &active);
    EXPECT_EQ(active, c.tab) << c.mode;
    auto tab = ui.ViewControl(p, res::meas::kTab);
    ASSERT_TRUE(tab);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(tab->tab_dimmed[i], i != c.tab) << c.mode << " " << i;
    EXPECT_EQ(Dimmed(state.panels.panelRanges, res::ranges::CurrentAuto(4)), c.autos_dimmed);
  }
}

// The result is the number of integers read. Blanks before a number and one sign are accepted, and
// text after the third number is ignored. A number too large for an int counts as unreadable:
// "1:2:-99999999999" gives 2 and leaves the third target untouched.
TEST(ReadThreeInts, ReadsUpToThreeSeparatedIntegersAndStopsAtTheFirstUnreadable) {
  struct Case {
    const char* text;
    int got;
    int a, b, c;  // -7 is the value a field keeps when it is not read
  } cases[] = {
      {"12:30:00", 3, 12, 30, 0},
      {" 1/ 2/2026", 3, 1, 2, 2026},
      {"+5:-3:7x", 3, 5, -3, 7},
      {"23:59", 2, 23, 59, -7},
      {"1:x:3", 1, 1, -7, -7},
      {"+-5:1:2", 0, -7, -7, -7},
      {"", 0, -7, -7, -7},
      {"99999999999:1:2", 0, -7, -7, -7},
      {"1:2:-99999999999", 2, 1, 2, -7},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.text);
    // Fresh marker values for each case show which targets were written.
    int a = -7, b = -7, c = -7;
    EXPECT_EQ(ReadThreeInts(t.text, &a, &b, &c), t.got);
    EXPECT_EQ(a, t.a);
    EXPECT_EQ(b, t.b);
    EXPECT_EQ(c, t.c);
  }
}

}  // namespace
}  // namespace config
