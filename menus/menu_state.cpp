/*
 * Sets which menu items, toolbar positions and main-panel groups are usable or shown in each of
 * four program states. SetMenuAttribute gathers conditions from menu check marks, a panel switch
 * and the caller's context into one word of bits. It then takes the current state's cell from each
 * row of three tables, and Pick turns that cell into on, off or leave as is. Since some cells
 * leave a control alone, the result can depend on the state applied before. ApplyTransientSearch
 * overrides three commands, so it has to run after the state it modifies.
 */
#include "menus/menu_state.h"

#include <utility>

#include "resources/quenda_uir.h"

namespace menus {
namespace {

// Conditions, as bits of one word.
constexpr unsigned S = 1;    // sampling values checked
constexpr unsigned T = 2;    // step mode checked
constexpr unsigned V = 4;    // value-triggered capture on
constexpr unsigned M0 = 8;   // normal mode
constexpr unsigned M4 = 16;  // transient mode
constexpr unsigned L = 32;   // logger project being prepared

// Leave makes no Ui call at all, so the control keeps whatever an earlier call gave it.
enum class Act : unsigned char { Leave, On, Off };

/// One table cell: `yes` when the condition holds, else `no`. An empty mask holds.
struct Cell {
  unsigned mask = 0;
  bool any = false;  // false: every bit of mask, true: at least one
  Act yes = Act::Leave;
  Act no = Act::Leave;

  // With mask S | V, which is 5, and flags 4, the `any` form holds because 4 & 5 is not zero,
  // while the all-bits form fails because 4 is not 5. The empty mask is tested first, since the
  // `any` form could not hold for it.
  Act Pick(unsigned flags) const {
    bool holds = mask == 0 || (any ? (flags & mask) != 0 : (flags & mask) == mask);
    return holds ? yes : no;
  }
};

// A default cell has an empty mask and Leave on both sides, so a column left out of a row's
// initialiser also acts as a dash.
constexpr Cell kDash{};
constexpr Cell kOn{0, false, Act::On, Act::On};
constexpr Cell kOff{0, false, Act::Off, Act::Off};
constexpr Cell OnIf(unsigned all) { return {all, false, Act::On, Act::Off}; }
constexpr Cell OnIfAny(unsigned any) { return {any, true, Act::On, Act::Off}; }
constexpr Cell OffIf(unsigned all) { return {all, false, Act::Off, Act::On}; }
// The two dash forms act one way only: when the condition fails, they do not undo an earlier
// setting.
constexpr Cell OnIfElseDash(unsigned any) { return {any, true, Act::On, Act::Leave}; }
constexpr Cell OffIfElseDash(unsigned all) { return {all, false, Act::Off, Act::Leave}; }

// The state number is the index into `cell`, so the columns of each table stand in the order of
// states 0 to 3.
constexpr int kStates = 4;
constexpr int kMaxTargets = 3;

template <class Target>
struct Row {
  Target targets[kMaxTargets];
  // Unused slots of `targets` are zero, and zero is Item::ConfigMenu in a menu row, so loops must
  // stop at `count`.
  int count;
  Cell cell[kStates];
};

using I = Item;
using MenuRow = Row<Item>;

// A menu's own row enables or dims the whole menu.
const MenuRow kMenuRows[] = {
    {{I::ConfigMenu}, 1, {kDash, kOn, kOff, kOff}},
    {{I::Connect}, 1, {kOn, kDash, kDash, kDash}},
    {{I::Save, I::Load}, 2, {kOff, kOn, kDash, kDash}},
    {{I::SignalMenu}, 1, {kOff, kOn, OnIfAny(S | V), OnIf(S)}},
    {{I::DeleteItem, I::DeleteSame, I::DeleteAll}, 3, {kDash, OffIf(S), kDash, kDash}},
    {{I::ScopePar}, 1, {kDash, OnIf(L | S), OnIfElseDash(S | V), OnIf(S | T)}},
    {{I::TriggerCond}, 1, {kDash, kOff, OnIfElseDash(M4), OnIf(M4 | T)}},
    {{I::ModeMenu}, 1, {kOff, kOn, kOff, kOff}},
    {{I::Continuous, I::Step}, 2, {kDash, OffIf(L), kDash, kDash}},
    {{I::Sampling}, 1, {kDash, OnIf(M0), OffIfElseDash(M4), kDash}},
    {{I::MeasureMenu}, 1, {kOff, kOn, kOn, kOn}},
    {{I::InitVaro}, 1, {kDash, kOn, kOff, kOff}},
    {{I::Start}, 1, {kDash, kOff, kOn, OnIf(T)}},
    {{I::Interrupt}, 1, {kDash, kOff, kOff, kOff}},
    {{I::CloseSession}, 1, {kDash, kOff, kOn, kOn}},
    {{I::ViewMenu}, 1, {kOff, kOn, OffIf(S), kOn}},
    {{I::ViewPlot, I::HidePlot}, 2, {kDash, kOff, kOff, kOn}},
    {{I::Clear}, 1, {kDash, kOn, OffIf(S), OffIf(S)}},
    {{I::Notebook}, 1, {kOff, kOn, OffIf(S), OffIf(S)}},
    {{I::LastMenu}, 1, {kOn, kOn, kDash, kDash}},
};

using ToolRow = Row<int>;  // toolbar positions, separators included

// No cell here is a dash, so the toolbar follows from the state and the flags alone, unlike the
// menus. Positions count from 1 and must match the order of kTools in toolbar.cpp; 4, 8, 11, 15
// and 20 are absent because separators stand there.
const ToolRow kToolRows[] = {
    {{1}, 1, {kOn, kOn, kOff, kOff}},
    {{2, 3}, 2, {kOff, kOn, kOff, kOff}},
    {{5, 6, 7}, 3, {kOff, OffIf(S), kOff, kOff}},
    {{9}, 1, {kOff, OnIf(L | S), OnIfAny(S | V), OnIf(S | T)}},
    {{10}, 1, {kOff, kOff, OnIf(M4), OnIf(M4 | T)}},
    {{12, 13}, 2, {kOff, OffIf(L), kOff, kOff}},
    {{14}, 1, {kOff, OnIf(M0), kOff, kOff}},
    {{16}, 1, {kOff, kOn, kOff, kOff}},
    {{17}, 1, {kOff, kOff, kOn, OnIf(T)}},
    {{18}, 1, {kOff, kOff, kOff, OnIf(M4 | T)}},
    {{19}, 1, {kOff, kOff, kOn, kOn}},
    {{21, 22}, 2, {kOff, kOff, kOff, kOn}},
    {{23}, 1, {kOff, kOn, OffIf(S), OffIf(S)}},
    {{24}, 1, {kOff, kOff, kOff, OffIf(S)}},
};

/// Main-panel groups: On means shown (visibility rows) or enabled (dimming rows).
struct GroupRow {
  Group group;
  ui::Attr attr;
  Cell cell[kStates];
};

// The data table's visibility is decided in state 1 alone; the other states carry that choice on.
const GroupRow kGroupRows[] = {
    {Group::CaptureLamps, ui::Attr::Visible, {kOff, kOff, kOff, OnIf(S)}},
    {Group::SetupControls, ui::Attr::Dimmed, {kDash, OffIf(S), kOff, kDash}},
    {Group::DataTable, ui::Attr::Visible, {kDash, OffIf(L), kDash, kDash}},
};

// The override while a transient search waits: the menu item and its toolbar position.
struct SearchEntry {
  Item item;
  int position;
  bool enabled;
};
const SearchEntry kSearch[] = {
    {I::Interrupt, 18, true}, {I::Start, 17, false}, {I::CloseSession, 19, false}};

// A failed read or a value that is not an int counts as unchecked, so the condition stays clear.
bool IsChecked(ui::Ui& ui, int menu_bar, int item) {
  ui::Value v;
  if (ui.GetMenuAttr(menu_bar, item, ui::MenuAttr::Checked, &v) < 0) return false;
  const int* checked = std::get_if<int>(&v);
  return checked != nullptr && *checked != 0;
}

void ApplyMenu(ui::Ui& ui, const MenuIds& ids, int menu_bar, const MenuRow& row, Act act) {
  if (act == Act::Leave) return;
  for (int t = 0; t < row.count; ++t)
    ui.SetMenuAttr(menu_bar, ids.item(row.targets[t]), ui::MenuAttr::Dimmed,
                   act == Act::Off ? 1 : 0);
}

void ApplyTool(ui::Ui& ui, int toolbar, const ToolRow& row, Act act) {
  if (act == Act::Leave) return;
  for (int t = 0; t < row.count; ++t)
    ui.SetToolItemDimmed(toolbar, row.targets[t], act == Act::Off);
}

MenuIds MakeQuendaIds() {
  namespace m = res::menu;
  namespace mp = res::main_panel;
  // Ids start at zero, so an Item without a pair below would address id 0; a new enumerator needs
  // its pair here.
  MenuIds ids;
  const std::pair<Item, int> items[] = {
      {I::ConfigMenu, m::kConfigMenu},   {I::Connect, m::kConnectCreate},
      {I::Save, m::kSave},               {I::Load, m::kLoad},
      {I::SignalMenu, m::kSignalMenu},   {I::DeleteItem, m::kDeleteItem},
      {I::DeleteSame, m::kDeleteSame},   {I::DeleteAll, m::kDeleteAll},
      {I::ScopePar, m::kScopePar},       {I::TriggerCond, m::kTriggerCond},
      {I::ModeMenu, m::kModeMenu},       {I::Continuous, m::kContinuous},
      {I::Step, m::kStep},               {I::Sampling, m::kSampling},
      {I::MeasureMenu, m::kMeasureMenu}, {I::InitVaro, m::kInitVaro},
      {I::Start, m::kStart},             {I::Interrupt, m::kInterrupt},
      {I::CloseSession, m::kCloseSession}, {I::ViewMenu, m::kViewMenu},
      {I::ViewPlot, m::kViewPlot},       {I::HidePlot, m::kHidePlot},
      {I::Clear, m::kClear},             {I::Notebook, m::kNotebook},
      {I::LastMenu, m::kHelpMenu},
  };
  for (const auto& [item, id] : items) ids.items[static_cast<int>(item)] = id;
  ids.groups[static_cast<int>(Group::CaptureLamps)] = {mp::kReceivedLed, mp::kWaitingLed};
  ids.groups[static_cast<int>(Group::SetupControls)] = {
      mp::kCommandLine, mp::kSignalList, mp::kAvailableList, mp::kOrderFrom,
      mp::kOrderTo,     mp::kRangeCaption, mp::kRangeOk,     mp::kDescription};
  ids.groups[static_cast<int>(Group::DataTable)] = {mp::kDataTable};
  ids.value_trigger_switch = mp::kTrigger;
  return ids;
}

}  // namespace

const MenuIds& QuendaMenuIds() {
  static const MenuIds ids = MakeQuendaIds();  // immutable resource data
  return ids;
}

int SetMenuAttribute(ui::Ui& ui, const MenuIds& ids, const MenuContext& ctx, int state,
                     int menu_bar, int toolbar) {
  // This comes before any Ui call, so a state out of range also leaves *ctx.sample unwritten.
  if (state < 0 || state >= kStates) return 0;

  // Sampling values do not exist in the harmonics and flicker modes.
  if (state == 1 && ctx.mode >= 1 && ctx.mode <= 3)
    ui.SetMenuAttr(menu_bar, ids.item(Item::Sampling), ui::MenuAttr::Checked, 0);

  unsigned flags = 0;
  // Read only after the uncheck above, so that S and the caller's `sample` reflect the menu as it
  // now stands.
  const bool sampling = IsChecked(ui, menu_bar, ids.item(Item::Sampling));
  if (ctx.sample != nullptr) *ctx.sample = sampling ? 1 : 0;
  if (sampling) flags |= S;
  if (IsChecked(ui, menu_bar, ids.item(Item::Step))) flags |= T;
  int trigger = 0;
  if (ids.value_trigger_switch != 0 &&
      ui.GetInt(ctx.main_panel, ids.value_trigger_switch, &trigger) >= 0 && trigger != 0)
    flags |= V;
  if (ctx.mode == 0) flags |= M0;
  if (ctx.mode == 4) flags |= M4;
  if (ctx.if_type == 2) flags |= L;

  // In state 3 with mode 4 and no other condition, flags are 16; TriggerCond wants M4 | T, which
  // is 18, so it is dimmed. In state 2 the same flags enable it, as M4 alone is enough there.
  for (const MenuRow& row : kMenuRows) ApplyMenu(ui, ids, menu_bar, row, row.cell[state].Pick(flags));
  for (const ToolRow& row : kToolRows) ApplyTool(ui, toolbar, row, row.cell[state].Pick(flags));
  for (const GroupRow& row : kGroupRows) {
    Act act = row.cell[state].Pick(flags);
    if (act == Act::Leave) continue;
    bool on = act == Act::On;
    // Dimmed runs opposite to On, so On writes 0 for it but 1 for Visible.
    int v = row.attr == ui::Attr::Dimmed ? (on ? 0 : 1) : (on ? 1 : 0);
    ui.SetAttrOnList(ctx.main_panel, ids.group(row.group), row.attr, v);
  }
  return 0;
}

// For these three items the menu rows have no dash in states 1 to 3, and the toolbar rows have
// none at all, so a later SetMenuAttribute for one of those states sets all six attributes anew.
int ApplyTransientSearch(ui::Ui& ui, const MenuIds& ids, int menu_bar, int toolbar) {
  for (const SearchEntry& e : kSearch) {
    ui.SetMenuAttr(menu_bar, ids.item(e.item), ui::MenuAttr::Dimmed, e.enabled ? 0 : 1);
    ui.SetToolItemDimmed(toolbar, e.position, !e.enabled);
  }
  return 0;
}

}  // namespace menus
