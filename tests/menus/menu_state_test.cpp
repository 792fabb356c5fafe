// Every cell of the three program-state tables, for every combination of the
// conditions, starting once from everything dimmed and once from everything usable so
// that the cells that leave a setting alone are told apart from the others.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/quenda_uir.h"
#include "menus/menu_state.h"
#include "tests/menus/menus_fixture.h"

namespace {

namespace m = res::menu;
namespace mp = res::main_panel;

// The conditions a table cell can depend on. SetConditions shows where each one lives: S, T and V
// in widgets, mode and L in the state struct, with L meaning interface type 2. AllFlags fills the
// members by position, so their order matters.
struct Flags {
  bool S, T, V;
  int mode;
  bool L;
};

// Expected outcome of one cell. On and Off are forced by the state whatever was there before; Dash
// leaves the setting as Preset left it, which ExpectOff turns into a comparison with the preset.
enum Exp { On, Off, Dash };
using Rule = Exp (*)(const Flags&);

Exp on(const Flags&) { return On; }
Exp off(const Flags&) { return Off; }
Exp dash(const Flags&) { return Dash; }

// One line of a table: the items share four rules, indexed by the program state 0 to 3 given to
// ApplyProgramState. In kTools the items are toolbar positions counted from 1, and the separators
// 4, 8, 11, 15 and 20 are left out.
struct MenuRow {
  std::vector<int> items;
  Rule state[4];
};

// The menu table, transcribed cell by cell.
const MenuRow kMenu[] = {
    {{m::kConfigMenu}, {dash, on, off, off}},
    {{m::kConnectCreate}, {on, dash, dash, dash}},
    {{m::kSave, m::kLoad}, {off, on, dash, dash}},
    {{m::kSignalMenu},
     {off, on, [](const Flags& f) { return f.S || f.V ? On : Off; },
      [](const Flags& f) { return f.S ? On : Off; }}},
    {{m::kDeleteItem, m::kDeleteSame, m::kDeleteAll},
     {dash, [](const Flags& f) { return f.S ? Off : On; }, dash, dash}},
    {{m::kScopePar},
     {dash, [](const Flags& f) { return f.L && f.S ? On : Off; },
      [](const Flags& f) { return f.S || f.V ? On : Dash; },
      [](const Flags& f) { return f.S && f.T ? On : Off; }}},
    {{m::kTriggerCond},
     {dash, off, [](const Flags& f) { return f.mode == 4 ? On : Dash; },
      [](const Flags& f) { return f.mode == 4 && f.T ? On : Off; }}},
    {{m::kModeMenu}, {off, on, off, off}},
    {{m::kContinuous, m::kStep}, {dash, [](const Flags& f) { return f.L ? Off : On; }, dash, dash}},
    {{m::kSampling},
     {dash, [](const Flags& f) { return f.mode == 0 ? On : Off; },
      [](const Flags& f) { return f.mode == 4 ? Off : Dash; }, dash}},
    {{m::kMeasureMenu}, {off, on, on, on}},
    {{m::kInitVaro}, {dash, on, off, off}},
    {{m::kStart}, {dash, off, on, [](const Flags& f) { return f.T ? On : Off; }}},
    {{m::kInterrupt}, {dash, off, off, off}},
    {{m::kCloseSession}, {dash, off, on, on}},
    {{m::kViewMenu}, {off, on, [](const Flags& f) { return f.S ? Off : On; }, on}},
    {{m::kViewPlot, m::kHidePlot}, {dash, off, off, on}},
    {{m::kClear},
     {dash, on, [](const Flags& f) { return f.S ? Off : On; },
      [](const Flags& f) { return f.S ? Off : On; }}},
    {{m::kNotebook},
     {off, on, [](const Flags& f) { return f.S ? Off : On; },
      [](const Flags& f) { return f.S ? Off : On; }}},
    {{m::kHelpMenu}, {on, on, dash, dash}},
};

// The toolbar table.
const MenuRow kTools[] = {
    {{1}, {on, on, off, off}},
    {{2, 3}, {off, on, off, off}},
    {{5, 6, 7}, {off, [](const Flags& f) { return f.S ? Off : On; }, off, off}},
    {{9},
     {off, [](const Flags& f) { return f.L && f.S ? On : Off; },
      [](const Flags& f) { return f.S || f.V ? On : Off; },
      [](const Flags& f) { return f.S && f.T ? On : Off; }}},
    {{10},
     {off, off, [](const Flags& f) { return f.mode == 4 ? On : Off; },
      [](const Flags& f) { return f.mode == 4 && f.T ? On : Off; }}},
    {{12, 13}, {off, [](const Flags& f) { return f.L ? Off : On; }, off, off}},
    {{14}, {off, [](const Flags& f) { return f.mode == 0 ? On : Off; }, off, off}},
    {{16}, {off, on, off, off}},
    {{17}, {off, off, on, [](const Flags& f) { return f.T ? On : Off; }}},
    {{18}, {off, off, off, [](const Flags& f) { return f.mode == 4 && f.T ? On : Off; }}},
    {{19}, {off, off, on, on}},
    {{21, 22}, {off, off, off, on}},
    {{23},
     {off, on, [](const Flags& f) { return f.S ? Off : On; },
      [](const Flags& f) { return f.S ? Off : On; }}},
    {{24}, {off, off, off, [](const Flags& f) { return f.S ? Off : On; }}},
};

// The attribute travels with the row because "off" is Visible 0 in one row and Dimmed 1 in
// another. Preset and ControlOff do the conversion, so the rules read as they do in MenuRow.
struct ControlRow {
  std::vector<int> controls;
  ui::Attr attr;  // On = shown (Visible) or usable (Dimmed)
  Rule state[4];
};

const ControlRow kControls[] = {
    {{mp::kReceivedLed, mp::kWaitingLed}, ui::Attr::Visible,
     {off, off, off, [](const Flags& f) { return f.S ? On : Off; }}},
    {{mp::kCommandLine, mp::kSignalList, mp::kAvailableList, mp::kOrderFrom, mp::kOrderTo,
      mp::kRangeCaption, mp::kRangeOk, mp::kDescription},
     ui::Attr::Dimmed,
     {dash, [](const Flags& f) { return f.S ? Off : On; }, off, dash}},
    {{mp::kDataTable}, ui::Attr::Visible, {dash, [](const Flags& f) { return f.L ? Off : On; }, dash, dash}},
};

// Sixteen settings of the booleans times five modes give 80 combinations. Bits 0 to 3 carry S, T,
// V and L, although mode comes before L in the struct: bits 9 (binary 1001) sets S and L and
// clears T and V.
std::vector<Flags> AllFlags() {
  std::vector<Flags> out;
  for (int bits = 0; bits < 16; ++bits)
    for (int mode = 0; mode <= 4; ++mode)
      out.push_back({(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, mode, (bits & 8) != 0});
  return out;
}

std::string Describe(int state, const Flags& f, bool preset_dimmed) {
  return "state " + std::to_string(state) + " S=" + std::to_string(f.S) +
         " T=" + std::to_string(f.T) + " V=" + std::to_string(f.V) +
         " mode=" + std::to_string(f.mode) + " L=" + std::to_string(f.L) +
         (preset_dimmed ? " from dimmed" : " from usable");
}

// A pass goes Preset, SetConditions, ApplyProgramState, then the read-back helpers. The first two
// must both precede the third: Dash cells are measured against the preset, and the other cells may
// depend on the conditions.
class ProgramStates : public menus_test::Started {
 protected:
  // Everything the tables touch set to `dimmed` (dimmed/hidden or usable/shown).
  void Preset(bool dimmed) {
    for (const MenuRow& r : kMenu)
      for (int item : r.items) ui.SetMenuAttr(bar(), item, ui::MenuAttr::Dimmed, dimmed ? 1 : 0);
    for (const MenuRow& r : kTools)
      for (int pos : r.items) ui.SetToolItemDimmed(toolbar(), pos, dimmed);
    for (const ControlRow& r : kControls)
      ui.SetAttrOnList(main_panel(), r.controls, r.attr,
                       r.attr == ui::Attr::Dimmed ? (dimmed ? 1 : 0) : (dimmed ? 0 : 1));
  }

  void SetConditions(const Flags& f) {
    ui.SetMenuAttr(bar(), m::kSampling, ui::MenuAttr::Checked, f.S ? 1 : 0);
    ui.SetMenuAttr(bar(), m::kStep, ui::MenuAttr::Checked, f.T ? 1 : 0);
    ui.SetValue(main_panel(), mp::kTrigger, f.V ? 1 : 0);
    state.as_param.mode = f.mode;
    state.iface.if_type = f.L ? 2 : 0;
  }

  // A negative status is reported with the item. The check is EXPECT because ASSERT leaves with a
  // bare return, which a function returning bool does not allow.
  bool MenuDimmed(int item) {
    ui::Value v;
    EXPECT_GE(ui.GetMenuAttr(bar(), item, ui::MenuAttr::Dimmed, &v), 0) << item;
    return std::get<int>(v) != 0;
  }
  bool ToolDimmed(int pos) {
    bool d = false;
    EXPECT_GE(ui.GetToolItemDimmed(toolbar(), pos, &d), 0) << pos;
    return d;
  }
  // True when the control is dimmed (Dimmed rows) or hidden (Visible rows).
  bool ControlOff(int control, ui::Attr attr) {
    ui::Value v;
    EXPECT_GE(ui.GetAttr(main_panel(), control, attr, &v), 0) << control;
    int i = std::get<int>(v);
    return attr == ui::Attr::Dimmed ? i != 0 : i == 0;
  }

  // With both presets tried, a Dash cell wrongly written Off fails from usable and one wrongly
  // written On fails from dimmed; a single preset would let one of the two pass.
  static bool ExpectOff(Exp e, bool preset_dimmed) { return e == Dash ? preset_dimmed : e == Off; }
};

// Four states by 80 combinations by two presets make 640 passes over the three tables. ASSERT ends
// the test at the first wrong cell, since one wrong rule would otherwise be reported again in many
// passes.
TEST_F(ProgramStates, EveryCellForEveryCombinationOfConditions) {
  for (int st = 0; st < 4; ++st) {
    for (const Flags& given : AllFlags()) {
      for (bool preset : {true, false}) {
        Preset(preset);
        SetConditions(given);
        ASSERT_EQ(measure::ApplyProgramState(ui, state, st), 0);
        Flags f = given;
        // The rules are evaluated with S as it stands after the call. With S set and mode 2, state
        // 1 clears the check mark, so the delete items are expected usable (S ? Off : On gives On)
        // and the scope item dimmed even with L set.
        if (st == 1 && f.mode >= 1 && f.mode <= 3) f.S = false;  // state 1 unchecks sampling
        const std::string where = Describe(st, given, preset);
        ASSERT_EQ(state.sample, f.S ? 1 : 0) << where;
        for (const MenuRow& r : kMenu)
          for (int item : r.items)
            ASSERT_EQ(MenuDimmed(item), ExpectOff(r.state[st](f), preset))
                << "menu item " << item << ", " << where;
        for (const MenuRow& r : kTools)
          for (int pos : r.items)
            ASSERT_EQ(ToolDimmed(pos), ExpectOff(r.state[st](f), preset))
                << "toolbar position " << pos << ", " << where;
        for (const ControlRow& r : kControls)
          for (int c : r.controls)
            ASSERT_EQ(ControlOff(c, r.attr), ExpectOff(r.state[st](f), preset))
                << "control " << c << ", " << where;
      }
    }
  }
}

// In mode 4 the table dims the sampling item in state 1, yet its check mark must survive: the two
// attributes are decided separately.
TEST_F(ProgramStates, StateOneUnchecksSamplingOnlyInHarmonicsAndFlickerModes) {
  const struct {
    int mode;
    bool stays_checked;
  } cases[] = {{0, true}, {1, false}, {2, false}, {3, false}, {4, true}};
  for (const auto& c : cases) {
    ui.SetMenuAttr(bar(), m::kSampling, ui::MenuAttr::Checked, 1);
    state.as_param.mode = c.mode;
    measure::ApplyProgramState(ui, state, 1);
    ui::Value v;
    ui.GetMenuAttr(bar(), m::kSampling, ui::MenuAttr::Checked, &v);
    EXPECT_EQ(std::get<int>(v) != 0, c.stays_checked) << "mode " << c.mode;
    // Other states never touch the check mark.
    for (int st : {0, 2, 3}) {
      // Set again for each state, as the call for state 1 above may have cleared it.
      ui.SetMenuAttr(bar(), m::kSampling, ui::MenuAttr::Checked, 1);
      measure::ApplyProgramState(ui, state, st);
      ui.GetMenuAttr(bar(), m::kSampling, ui::MenuAttr::Checked, &v);
      EXPECT_EQ(std::get<int>(v), 1) << "state " << st << " mode " << c.mode;
    }
  }
}

// Applying state 2 first gives a known mix of dimmed and usable buttons to compare with. The call
// returns 0 for an unknown state too, so its result does not tell whether anything was applied.
TEST_F(ProgramStates, StatesOutsideTheTablesChangeNothing) {
  measure::ApplyProgramState(ui, state, 2);
  auto menus = ui.ViewMenuBar(bar());
  auto tools = ui.ViewToolbar(toolbar());
  ui.SetMenuAttr(bar(), m::kSampling, ui::MenuAttr::Checked, 1);
  state.as_param.mode = 2;
  for (int st : {-1, 4, 99}) {
    // An applied state writes 0 or 1 here, so 7 survives only if nothing was written.
    state.sample = 7;
    EXPECT_EQ(measure::ApplyProgramState(ui, state, st), 0);
    EXPECT_EQ(state.sample, 7);
    auto tools_after = ui.ViewToolbar(toolbar());
    for (std::size_t i = 0; i < tools->items.size(); ++i)
      EXPECT_EQ(tools_after->items[i].dimmed, tools->items[i].dimmed) << i;
  }
  EXPECT_TRUE(MenuDimmed(m::kConfigMenu));  // as state 2 left it
}

// The work-flow cases an operator meets.
TEST_F(ProgramStates, FreshStartLeavesOnlyTheSetUpCommandUsable) {
  // No state is applied in this test; it reads what StartQuenda left. The configuration menu is a
  // Dash cell in state 0, so that state does not make it usable but leaves it so.
  EXPECT_FALSE(MenuDimmed(m::kConnectCreate));
  EXPECT_FALSE(MenuDimmed(m::kConfigMenu));
  EXPECT_FALSE(MenuDimmed(m::kHelpMenu));
  for (int item : {m::kSave, m::kLoad, m::kSignalMenu, m::kModeMenu, m::kMeasureMenu,
                   m::kViewMenu, m::kNotebook})
    EXPECT_TRUE(MenuDimmed(item)) << item;
  for (int pos : {2, 3, 5, 6, 7, 9, 10, 12, 13, 14, 16, 17, 18, 19, 21, 22, 23, 24})
    EXPECT_TRUE(ToolDimmed(pos)) << pos;
  EXPECT_FALSE(ToolDimmed(1));
}

// In state 3 Start depends on step mode alone, while button 18 needs step mode and mode 4
// together; the cases are the four combinations. Button 18 can therefore be usable while the
// interrupt menu item is dimmed.
TEST_F(ProgramStates, StepModeKeepsStartUsableWhileMeasuring) {
  const struct {
    bool step;
    int mode;
    bool start_usable, tool18_usable;
  } cases[] = {{true, 0, true, false}, {false, 0, false, false}, {true, 4, true, true},
               {false, 4, false, false}};
  for (const auto& c : cases) {
    ui.SetMenuAttr(bar(), m::kStep, ui::MenuAttr::Checked, c.step ? 1 : 0);
    state.as_param.mode = c.mode;
    measure::ApplyProgramState(ui, state, 3);
    EXPECT_EQ(!MenuDimmed(m::kStart), c.start_usable);
    EXPECT_EQ(!ToolDimmed(17), c.start_usable);
    EXPECT_EQ(!ToolDimmed(18), c.tool18_usable);
    EXPECT_TRUE(MenuDimmed(m::kInterrupt));  // the menu item stays dimmed meanwhile
  }
}

// The search is laid over state 2 and is not a state of its own. Applying state 2 again undoes it,
// because the cells of Start, Interrupt and Stop are On or Off in that state and never Dash.
TEST_F(ProgramStates, TransientSearchEnablesInterruptAndDimsStartAndStop) {
  measure::ApplyProgramState(ui, state, 2);
  ASSERT_EQ(menus::ApplyTransientSearch(ui, menus::QuendaMenuIds(), bar(), toolbar()), 0);
  EXPECT_FALSE(MenuDimmed(m::kInterrupt));
  EXPECT_TRUE(MenuDimmed(m::kStart));
  EXPECT_TRUE(MenuDimmed(m::kCloseSession));
  EXPECT_TRUE(ToolDimmed(17));
  EXPECT_FALSE(ToolDimmed(18));
  EXPECT_TRUE(ToolDimmed(19));
  EXPECT_TRUE(MenuDimmed(m::kInitVaro));  // nothing else moves
  measure::ApplyProgramState(ui, state, 2);  // the search ends
  EXPECT_TRUE(MenuDimmed(m::kInterrupt));
  EXPECT_FALSE(MenuDimmed(m::kStart));
  EXPECT_FALSE(ToolDimmed(19));
}

}  // namespace
