// The dialog's pages on their own: the options page and its buttons, the analog group
// switches, the support switch, the channel information box, the transient wiring, and
// a transient-only confirmation sent to the simulated analyzer through the driver.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/dialog.h"
#include "config/options_page.h"
#include "config/page_alone.h"
#include "driver/ortellVAROX.h"
#include "resources/quenda_uir.h"
#include "sim/analyzer.h"
#include "tests/config/dialog_fixture.h"
#include "visa/visa_config.h"

namespace config {
namespace {

// Adds attribute readers for single controls and menu items to the dialog fixture; the
// transient-only tests build on it too.
class Pages : public Dialog {
 protected:
  bool Visible(int panel, int control) {
    ui::Value v = 0;
    ui.GetAttr(panel, control, ui::Attr::Visible, &v);
    return std::get<int>(v) != 0;
  }
  bool MenuDimmed(int item) { return MenuInt(item, ui::MenuAttr::Dimmed) != 0; }
};

TEST_F(Pages, OptionsPageOnItsOwnTakesOnlyOnOkAndClosesWhatItOpened) {
  namespace p = res::param;
  // The four cases pair each button with the dialog already up or not. The button decides whether
  // values are taken, and the earlier state of the dialog decides whether it closes.
  struct Case {
    bool dialog_open;
    int button;
    bool taken;
  } cases[] = {{false, p::kOk, true},
               {false, p::kCancel, false},
               {true, p::kOk, true},
               {true, p::kCancel, false}};
  const int page = state.panels.panelParam;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dialog_open << " " << c.button);
    // Brings the dialog to the state the case asks for. It is changed only when it differs, so the
    // popup is not installed twice.
    if (DialogUp() != c.dialog_open) {
      c.dialog_open ? ui.InstallPopup(state.panels.panelPar2)
                    : ui.RemovePopup(state.panels.panelPar2);
    }
    // The state is put back to known values in each round, because an earlier OK has changed it.
    // The values entered on the page below differ from these in all three fields, so taken and
    // untouched settings can be told apart.
    state.as_param.separator = ';';
    state.as_param.lines_per_file = 10000;
    state.as_param.copy_mode = 0;
    ASSERT_EQ(cbOptions(ui, state), 0);
    EXPECT_TRUE(DialogUp());
    EXPECT_EQ(ActiveTab(), TabOf(page));
    EXPECT_TRUE(Visible(page, p::kOk));
    EXPECT_TRUE(Visible(page, p::kCancel));
    ui.SetValue(page, p::kSeparator, 9);
    ui.SetValue(page, p::kLinesPerFile, 250);
    ui.SetValue(page, p::kCopyMode, 1);
    ASSERT_EQ(ui.CallCtrlCallback(page, c.button, ui::Event::Commit, 0, 0), 0);
    EXPECT_EQ(state.as_param.separator, c.taken ? 9 : ';');
    EXPECT_EQ(state.as_param.lines_per_file, c.taken ? 250 : 10000);
    EXPECT_EQ(state.as_param.copy_mode, c.taken ? 1 : 0);
    // The page's own OK and Cancel belong to its stand-alone use. They have to vanish afterwards,
    // or they would show when the page is used as part of the whole dialog.
    EXPECT_FALSE(Visible(page, p::kOk));
    EXPECT_FALSE(Visible(page, p::kCancel));
    // The command closes the dialog only if it opened it; a dialog that was already up stays up.
    EXPECT_EQ(DialogUp(), c.dialog_open);
  }
}

TEST_F(Pages, MeasurementPageCommandBringsUpTheDialogOnThatPage) {
  ui.RemovePopup(state.panels.panelPar2);
  ASSERT_EQ(cbMeasureP(ui, state), 0);
  EXPECT_TRUE(DialogUp());
  const int tab = TabOf(state.panels.panelMeas);
  ASSERT_GE(tab, 0);
  EXPECT_EQ(ActiveTab(), tab);
  auto view = ui.ViewControl(state.panels.panelPar2, res::par2::kTab);
  EXPECT_FALSE(view->tab_dimmed[static_cast<std::size_t>(tab)]);
  EXPECT_EQ(ui.PopupStack().size(), 1u);
  ASSERT_EQ(cbMeasureP(ui, state), 0);  // already up: not stacked twice
  EXPECT_EQ(ui.PopupStack().size(), 1u);
}

TEST_F(Pages, LockAndRangesControlsAreHandledNotReportedMissing) {
  // The set holds callback names for which the program has no handler; a name found there would
  // mean its control only raises a notice.
  for (const char* name : {"cbLen", "cbRanges", "cbOptions", "cbMeasureP", "cbGroup1"}) {
    EXPECT_EQ(state.unavailable.count(name), 0u) << name;
  }
  // The operator ticking the lock switch meets no "not available" notice.
  ui.SetValue(state.panels.panelParam, res::param::kLen, 1);
  ASSERT_EQ(ui.CallCtrlCallback(state.panels.panelParam, res::param::kLen, ui::Event::Commit,
                                0, 0),
            0);
  // The lock choice is read from the page when the dialog is confirmed, so the state is checked
  // after that.
  ASSERT_EQ(Confirm(kModeNormal), 0);
  EXPECT_EQ(state.config.len, 1);
}

TEST_F(Pages, AnalogGroupSwitchesDimTheirOwnRowsOnly) {
  namespace io = res::io;
  const int p = state.panels.panelIO;
  struct Case {
    // The first of the four rows that the switch governs: 1 stands for rows 1 to 4 and 5 for rows
    // 5 to 8.
    int control, first;
    bool inputs;           // the switch governs the inputs as well
    int32_t state::AnalogIo::*flag;  // null: the switch keeps no flag
  } cases[] = {{io::kGroup1, 1, true, &state::AnalogIo::io_flag1},
               {io::kGroup2, 5, true, &state::AnalogIo::io_flag2},
               {io::kOGroup1, 1, false, nullptr},
               {io::kOGroup2, 5, false, nullptr}};
  for (const Case& c : cases) {
    // Off comes last, so each switch leaves its rows dimmed for the next case. The check on the
    // other four rows depends on that.
    for (int on : {1, 0}) {
      SCOPED_TRACE(testing::Message() << c.control << " on " << on);
      ui.SetValue(p, c.control, on);
      ui.CallCtrlCallback(p, c.control, ui::Event::Commit, 0, 0);
      if (c.flag) {
        // The flag is reached through the pointer to member, so one loop serves both groups; the
        // output switches carry null and skip this.
        EXPECT_EQ(state.config.io.*c.flag, on);
      }
      for (int i = c.first; i < c.first + 4; ++i) {
        for (int out : {io::OutZero(i), io::OutFs(i), io::OutVal(i)})
          EXPECT_EQ(Dimmed(p, out), on == 0) << i;
        if (c.inputs) {
          EXPECT_EQ(Dimmed(p, io::InZero(i)), on == 0) << i;
          EXPECT_EQ(Dimmed(p, io::InFs(i)), on == 0) << i;
        }
      }
      // The other four rows keep their start-up state (all dimmed).
      const int other = c.first == 1 ? 5 : 1;
      // One output and one input stand for the whole other group. With first 1 the row looked at
      // is 5, and with first 5 it is 1.
      EXPECT_TRUE(Dimmed(p, io::OutVal(other)));
      EXPECT_TRUE(Dimmed(p, io::InFs(other)));
    }
  }
}

TEST_F(Pages, SupportSwitchDimsAllItsInputsAndReleasesThemByTheirSwitches) {
  namespace ss = res::start_stop;
  const int p = state.panels.panelStartStop;
  // While support is on, everything is dimmed whatever the other switches say. When it is off,
  // each set of fields follows its own switch: 0, 1, 0 frees the duration and keeps the dates
  // dimmed.
  struct Case {
    int support, duration_switch, date_switch;
    bool switches, duration, dates;  // expected dimmed
  } cases[] = {
      {1, 1, 1, true, true, true},    {0, 0, 0, false, true, true},
      {0, 1, 0, false, false, true},  {0, 0, 1, false, true, false},
      {1, 0, 1, true, true, true},    {0, 1, 1, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.support << c.duration_switch << c.date_switch);
    // The two switches are set without firing their callbacks, so the dimming checked below comes
    // from the support callback reading their values.
    ui.SetValue(p, ss::kDurationSwitch, c.duration_switch);
    ui.SetValue(p, ss::kDateSwitch, c.date_switch);
    ui.SetValue(p, ss::kSupport, c.support);
    ui.CallCtrlCallback(p, ss::kSupport, ui::Event::Commit, 0, 0);
    EXPECT_EQ(state.config.support, c.support);
    for (int sw : {ss::kDurationSwitch, ss::kDateSwitch, ss::kConditions, ss::kHold})
      EXPECT_EQ(Dimmed(p, sw), c.switches) << sw;
    EXPECT_EQ(Dimmed(p, ss::kDuration), c.duration);
    for (int d : {ss::kStartDate, ss::kStartTime, ss::kStopDate, ss::kStopTime})
      EXPECT_EQ(Dimmed(p, d), c.dates) << d;
  }
}

TEST_F(Pages, ChannelBoxShowsTheDescriptionAndGroupOfTheWiring) {
  namespace n = res::meas_n;
  // The same channel number can fall in another group when the wiring changes: channel 4 is in
  // group B with wiring 1, while channel 5 is in group A with wiring 2.
  struct Case {
    int model, wire, channel;
    const char* group;
  } cases[] = {{state::kModelVaro4, 1, 4, "Group B"}, {state::kModelVaro4, 1, 1, "Group A"},
               {state::kModelVaro4, 2, 6, "Group B"}, {state::kModelVaro4, 2, 5, "Group A"},
               {state::kModelVaro8, 0, 5, "Group B"},  // group C shows as B
               {state::kModelVaro8, 0, 1, "Group A"}};
  const int p = state.panels.panelMeasN;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.model << " " << c.wire << " " << c.channel);
    // This empties and refills the wiring ring, so it has to come before the wiring is chosen.
    UseModel(c.model);
    ui.SetValue(p, n::kWire, c.wire);
    // The wiring callback rebuilds the channel table that the box reads, so it has to run before
    // the channel is picked.
    ui.CallCtrlCallback(p, n::kWire, ui::Event::ValueChanged, 0, 0);
    ui.SetValue(p, n::kChannel, c.channel);
    ui.CallCtrlCallback(p, n::kChannel, ui::Event::ValueChanged, 0, 0);
    std::string group, text;
    ui.GetString(p, n::kChannelGroup, &group);
    ui.GetString(p, n::kChannelText, &text);
    EXPECT_EQ(group, c.group);
    EXPECT_FALSE(text.empty());
    // Channels count from 1 on the panel and from 0 in the table, so channel 4 is entry 3.
    EXPECT_EQ(text, state.config.chnl[static_cast<std::size_t>(c.channel - 1)].description);
  }
  // Another wiring, another text for the same channel.
  UseModel(state::kModelVaro4);
  std::string texts[2];
  for (int i = 0; i < 2; ++i) {
    ui.SetValue(p, n::kWire, i == 0 ? 0 : 2);
    ui.CallCtrlCallback(p, n::kWire, ui::Event::ValueChanged, 0, 0);
    ui.SetValue(p, n::kChannel, 5);
    // Fired with Commit here and with ValueChanged in the loop above, so the box has to refresh on
    // both events.
    ui.CallCtrlCallback(p, n::kChannel, ui::Event::Commit, 0, 0);
    ui.GetString(p, n::kChannelText, &texts[i]);
  }
  EXPECT_NE(texts[0], texts[1]);
}

TEST_F(Pages, TransientWiringZeroDimsGroupB) {
  namespace t = res::meas_t;
  UseModel(state::kModelVaro4);
  const int p = state.panels.panelMeasT;
  // Going back to 0 after 1 shows that the group is dimmed again and not just at the start.
  for (int code : {0, 1, 0, 3}) {
    ui.SetValue(p, t::kWire, code);
    ui.CallCtrlCallback(p, t::kWire, ui::Event::ValueChanged, 0, 0);
    for (int id : {t::Src(1), t::Lia(1), t::Dt(1), t::Coupl(1), t::Sync(1), t::Filt(1),
                   t::OrBox(1, 0), t::AndBox(1, 6)})
      EXPECT_EQ(Dimmed(p, id), code == 0) << code << " " << id;
    // Index 0 is group A, which stays usable with any of these codes.
    EXPECT_FALSE(Dimmed(p, t::Src(0))) << code;
  }
}

TEST_F(Pages, ConfirmationEntersProgramStateOne) {
  UseModel(state::kModelVaro4);
  ASSERT_EQ(Confirm(kModeNormal), 0);
  namespace m = res::menu;
  // After a confirmation the set-up commands are usable, and those that need a session or a
  // running measurement are dimmed.
  for (int on : {m::kConfigMenu, m::kSave, m::kModeMenu, m::kInitVaro, m::kSampling})
    EXPECT_FALSE(MenuDimmed(on)) << on;
  for (int off : {m::kStart, m::kCloseSession, m::kInterrupt, m::kTriggerCond})
    EXPECT_TRUE(MenuDimmed(off)) << off;
  EXPECT_FALSE(DialogUp());
}

/// Transient-only editing with an open session on the simulated analyzer.
class TransientOnly : public Pages {
 protected:
  void SetUp() override {
    Pages::SetUp();
    // The simulated bus is shared by the whole process, so it is cleared first and then given this
    // fixture's clock. Driver and simulator then run on the same time.
    visa::ResetForTests();
    visa::SetClock(headless.clock);
  }
  void TearDown() override {
    // The session is closed while the driver still exists, then the driver is dropped, and the bus
    // is cleared last. The null and zero checks cover a test that stopped before the session was
    // opened.
    if (state.varox && state.id) state.varox->VAROX_close(state.id, VI_TRUE);
    state.varox.reset();
    visa::ResetForTests();
    Pages::TearDown();
  }
  void Open(const char* target) {
    // The alias sends the serial resource name to the simulator, so the driver opens it as it
    // would a real port.
    visa::LoadAliasText(std::string("ASRL1::INSTR = ") + target + "\n");
    state.varox = std::make_unique<driver::ortellVAROX>(headless.clock);
    // VISA status codes are negative for errors and zero or positive for success and warnings, so
    // a warning passes here.
    ASSERT_GE(state.varox->VAROX_init(0, 0, 1, 115200, VI_FALSE, VI_FALSE, &state.id, 0),
              VI_SUCCESS);
    ASSERT_GE(state.varox->VAROX_writeCmdwithOPCwait(state.id, "SYST:LANG SHORT;*OPC?\n"),
              VI_SUCCESS);
    // Packed replies from here on, as after a session's settings script.
    ASSERT_GE(state.varox->VAROX_writeInstrData(state.id, "FRMT PACKED\n"), VI_SUCCESS);
    // The simulator is looked up under the name the driver has just opened. The pointer is
    // borrowed: the fixture reads through it and does not delete it.
    analyzer = visa::SimAnalyzer("ASRL1::INSTR");
    ASSERT_NE(analyzer, nullptr);
    state.config.transient_only = 1;
    ui.SetAttr(state.panels.panelMeas, res::meas::kMode, ui::Attr::Dimmed, 1);
  }
  /// A setting read back from the analyzer as it answers a text query.
  std::string Query(const std::string& query) {
    // Replies are packed at this point, so the format is switched to text for the question and
    // switched back before returning, leaving the session as the program expects it.
    state.varox->VAROX_writeInstrData(state.id, "FRMT ASCII\n");
    char buf[256] = {};
    ViInt32 got = 0;
    state.varox->VAROX_writeInstrData(state.id, (query + "\n").c_str());
    // One byte less than the buffer is offered, so the last byte stays zero. If nothing is read,
    // the count remains 0 and the reply is empty, which fails the caller's comparison.
    state.varox->VAROX_readInstrData(state.id, sizeof buf - 1, buf, &got);
    std::string reply(buf, static_cast<std::size_t>(got > 0 ? got : 0));
    while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r')) reply.pop_back();
    state.varox->VAROX_writeInstrData(state.id, "FRMT PACKED\n");
    return reply;
  }
  // Checks what a successful transient-only confirmation leaves: editing ended, the mode ring
  // released, the dialog closed, the file written, and the menus of an open session that can be
  // started.
  void ExpectConfirmedIntoStateTwo() {
    EXPECT_EQ(state.config.transient_only, 0);
    EXPECT_FALSE(Dimmed(state.panels.panelMeas, res::meas::kMode));
    EXPECT_FALSE(DialogUp());
    EXPECT_TRUE(std::filesystem::exists("setting.cfg"));
    EXPECT_EQ(analyzer->Remote(), sim::RemoteState::Local);  // "GTL" came last
    namespace m = res::menu;
    EXPECT_TRUE(MenuDimmed(m::kInitVaro));
    EXPECT_TRUE(MenuDimmed(m::kConfigMenu));
    EXPECT_FALSE(MenuDimmed(m::kStart));
    EXPECT_FALSE(MenuDimmed(m::kCloseSession));
  }
  sim::Analyzer* analyzer = nullptr;
};

TEST_F(TransientOnly, Varo4SendsBothGroupsAndEntersStateTwo) {
  namespace t = res::meas_t;
  UseModel(state::kModelVaro4);
  Open("sim:VARO4");
  const int p = state.panels.panelMeasT;
  // The wiring can be set only after UseModel has filled the ring with its codes.
  ui.SetValue(p, t::kWire, 2);
  ui.SetValue(p, t::OrBox(0, 0), 1);
  ui.SetValue(p, t::OrBox(0, 2), 1);  // or A = 0b101
  ui.SetValue(p, t::AndBox(1, 1), 1);  // and B = 0b10
  ui.SetValue(p, t::Lia(0), 12.5);
  ASSERT_EQ(Confirm(kModeTransient), 0);
  // Each box is one bit of its group's mask: boxes 0 and 2 give 1 + 4 = 5, and box 1 alone gives
  // 2.
  EXPECT_EQ(state.config.meas_paramTrans.or_a, 5);
  EXPECT_EQ(state.config.meas_paramTrans.and_b, 2);
  ExpectConfirmedIntoStateTwo();
  // The analyzer is asked as well as the state, which proves that the mask was sent and not just
  // stored.
  EXPECT_EQ(Query("TOCR?"), "5");
  EXPECT_EQ(Query("WIRE?"), "2");
  // Transient wiring for channels 1 to 4, nothing computed for the second pair.
  EXPECT_TRUE(ChannelInUse(state.config.chnl, 3));
}

TEST_F(TransientOnly, Varo8SendsOneConditionTextThatDoesNotGrow) {
  namespace v = res::trans_v8;
  UseModel(state::kModelVaro8);
  Open("sim:VARO8");
  const int p = state.panels.panelTransV8;
  ui.SetValue(p, v::AndBox(8), 1);
  ui.SetValue(p, v::OrBox(3), 1);
  // The same settings are confirmed twice in one session. Text left over from the first round
  // would lengthen the second one's conditions, so both rounds have to end alike.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // The first confirmation cleared the flag and closed the dialog, so both are restored before
    // the next round.
    state.config.transient_only = 1;
    ui.InstallPopup(state.panels.panelPar2);
    ASSERT_EQ(Confirm(kModeTransient), 0);
    ExpectConfirmedIntoStateTwo();
    // The panel counts channels from 1 and the table from 0, so the box of channel 8 is entry 7
    // and that of channel 3 is entry 2.
    EXPECT_EQ(state.config.condV8[7].and_, 1);
    EXPECT_EQ(state.config.condV8[2].or_, 1);
  }
  EXPECT_EQ(Query("TACR8?"), "1");
  EXPECT_EQ(Query("TOCR3?"), "1");
  // Channel 8 has its and box ticked but not its or box, so a 0 here shows that the two conditions
  // were not mixed up.
  EXPECT_EQ(Query("TOCR8?"), "0");
}

}  // namespace
}  // namespace config
