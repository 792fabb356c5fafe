/*
 * Connects the main panel's catalogue list, signal list and trigger controls to the signal-list
 * model in the configuration state. Handlers read the selection they need from the controls, let
 * the model make the change, then redraw the signal list and its text from the state, so the state
 * and not the panel decides what is shown. A pick goes from the catalogue item to its index in the
 * working copy, through the order-range correction, into the model and back to the panel. The
 * trigger controls follow the first signal item, so operations that can change that item refresh
 * them as well.
 */
#include "config/signal_panel.h"

#include <algorithm>
#include <string>

#include "config/text_format.h"

#include "config/catalogue.h"
#include "config/channels.h"
#include "config/signal_list.h"
#include "resources/quenda_uir.h"

namespace config {
namespace {

namespace mp = res::main_panel;

int Main(const state::State& s) { return s.panels.panelHandle; }

// A negative result from the text-box call selects the fallback, so callers need not know which
// kind of control they address.
void SetText(ui::Ui& ui, int panel, int control, const std::string& text) {
  // The description box and the value-list text are text boxes; a string control
  // takes the same text as its value.
  if (ui.ResetTextBox(panel, control, text) < 0) ui.SetValue(panel, control, text);
}

// The preset 1 is the lowest order a ranged entry offers; it stands whenever the read leaves the
// variable untouched.
int OrderValue(ui::Ui& ui, int panel, int control) {
  int v = 1;
  ui.GetInt(panel, control, &v);
  return v;
}

/// The working-copy entry of the selected catalogue item, -1 when there is none.
int SelectedEntry(ui::Ui& ui, const state::State& s) {
  int index = -1;
  if (ui.GetActiveIndex(Main(s), mp::kAvailableList, &index) < 0 || index < 0) return -1;
  ui::Value v;
  if (ui.ItemValue(Main(s), mp::kAvailableList, index, &v) < 0) return -1;
  const int* id = std::get_if<int>(&v);
  // The item's value, not its row, is the index into sig_list. The bounds test comes before any
  // use, since callers index the working copy with the result unchecked.
  if (!id || *id < 0 || *id >= static_cast<int>(s.config.sig_list.size())) return -1;
  return *id;
}

// Upper end of the range whose lower end is 1: fixed for variable entries, taken from the entry
// itself otherwise. A max_order of 40 gives the caption "Orders 1 to 40".
int HighestOrder(const state::SignalEntry& entry) { return entry.variable ? 11 : entry.max_order; }

std::string OrderRangeText(const state::SignalEntry& entry) {
  return Format(entry.variable ? "Indices %i to %i" : "Orders %i to %i", {1, HighestOrder(entry)});
}

void ShowOrderInputs(ui::Ui& ui, const state::State& s, bool visible) {
  ui.SetAttrOnList(Main(s), {mp::kOrderFrom, mp::kOrderTo, mp::kRangeCaption, mp::kRangeOk},
                   ui::Attr::Visible, visible ? 1 : 0);
}

// Must run before a model call that works on the selected item, because the model knows only
// signals.selected and not the control.
void ReadSelection(ui::Ui& ui, state::State& s) {
  int index = -1;
  ui.GetActiveIndex(Main(s), mp::kSignalList, &index);
  s.config.signals.selected = index;
}

/// Selection change or left click: order inputs for ranged entries, channel text.
void EntrySelected(ui::Ui& ui, state::State& s, bool describe) {
  // Emptied before the selection is resolved, so that no text of an earlier entry stays when there
  // is no valid selection.
  if (describe) SetText(ui, Main(s), mp::kDescription, "");
  int e = SelectedEntry(ui, s);
  if (e < 0) return;
  const state::SignalEntry& entry = s.config.sig_list[static_cast<std::size_t>(e)];
  if (describe) SetText(ui, Main(s), mp::kDescription, ChannelDescriptionOf(s.config, entry));
  if (entry.ranged()) {
    const int max = HighestOrder(entry);
    ui.SetAttr(Main(s), mp::kOrderFrom, ui::Attr::Max, max);
    ui.SetAttr(Main(s), mp::kOrderTo, ui::Attr::Max, max);
    // The fields hold only what the entry offers, so the range is shown beside them
    // (their tooltips keep the fixed text).
    ui.SetAttr(Main(s), mp::kRangeCaption, ui::Attr::Label, OrderRangeText(entry));
  }
  // Also runs for entries without a range, to hide inputs that an earlier ranged entry left
  // visible.
  ShowOrderInputs(ui, s, entry.ranged());
}

// Corrects the operator's range, picks the entry and reports the correction. With a maximum of 40,
// FROM 0 and TO 50 become 1 and 40. FROM 5 and TO 3 stay as they are here: the reason is noted and
// Pick raises TO to 5.
void PickEntry(ui::Ui& ui, state::State& s, int e) {
  int from = OrderValue(ui, Main(s), mp::kOrderFrom);
  int to = OrderValue(ui, Main(s), mp::kOrderTo);
  const int old_from = from, old_to = to;
  const state::SignalEntry& entry = s.config.sig_list[static_cast<std::size_t>(e)];
  std::string why;
  if (entry.ranged()) {
    const int max = HighestOrder(entry);
    if (from < 1 || from > max || to > max) {
      from = std::clamp(from, 1, max), to = std::clamp(to, 1, max);
      why = Format(entry.variable ? "the value offers indices %i to %i" : "the value offers orders %i to %i", {1, max});
    }
    // Tested after the clamping, so the message quotes the clamped numbers, and before Pick, which
    // changes `to` and would hide the mismatch.
    if (to < from) why = Format("TO %i lay below FROM %i", {to, from});
  }
  PickResult r = Pick(s.config, e, from, &to, s.as_param.cond_logging);
  // Compared with the numbers first read, because both the clamping above and Pick may have
  // changed them. The fields are corrected even when the pick itself was refused.
  if (from != old_from) ui.SetValue(Main(s), mp::kOrderFrom, from);
  if (to != old_to) ui.SetValue(Main(s), mp::kOrderTo, to);
  // Says "taken", so it is shown only when items were really added; a duplicate stays silent.
  if (!why.empty() && r == PickResult::kAdded)
    ui.MessagePopup(kOrdersTakenTitle,
                    Format("%s %i to %i of %s taken: %s.",
                           {entry.variable ? "Indices" : "Orders", from, to, entry.label, why}));
  if (r == PickResult::kTooLong) ui.MessagePopup(kTooLongTitle, kTooLongText);
  ShowSignalList(ui, s);
  ShowOrderInputs(ui, s, false);
  InsertTrigAttr(ui, s);
}

}  // namespace

void SetSignalBox(ui::Ui& ui, state::State& s, int mode) {
  ui.ClearList(Main(s), mp::kAvailableList);
  if (!ResetCatalogue(s.config, mode)) return;
  for (const state::SignalEntry& e : s.config.sig_list) {
    // The row is list_pos and the item value is value_id. SelectedEntry uses that value as an
    // index into sig_list, so value_id has to equal the entry's position there.
    ui.InsertItem(Main(s), mp::kAvailableList, e.list_pos, e.label, e.value_id);
  }
}

void ShowSignalList(ui::Ui& ui, state::State& s) {
  const state::SignalList& list = s.config.signals;
  // Clearing the control drops its check marks and active row, so both are restored from the state
  // below. Rows are appended in item order, which keeps row i and items[i] the same signal.
  ui.ClearList(Main(s), mp::kSignalList);
  for (std::size_t i = 0; i < list.items.size(); ++i) {
    const state::SignalItem& it = list.items[i];
    ui.InsertItem(Main(s), mp::kSignalList, -1, it.text, it.value);
    if (it.checked) ui.CheckItem(Main(s), mp::kSignalList, static_cast<int>(i), true);
  }
  if (list.selected >= 0) ui.SetActiveIndex(Main(s), mp::kSignalList, list.selected);
  SetText(ui, Main(s), mp::kCommandLine, list.text);
}

void InsertTrigAttr(ui::Ui& ui, state::State& s) {
  const int p = Main(s);
  if (s.config.signals.items.empty()) {
    ui.SetValue(p, mp::kTrigger, 0);
    ui.SetAttr(p, mp::kTrigger, ui::Attr::Visible, 0);
    ui.SetAttr(p, mp::kTriggerAbove, ui::Attr::Label, std::string());
    ui.SetAttr(p, mp::kTriggerLevel, ui::Attr::Label, std::string());
    ui.SetValue(p, mp::kTriggerLevel, 0.0);
    // Runs the switch's own handler once the value is 0, so that it acts on the switched-off
    // state.
    ui.CallCtrlCallback(p, mp::kTrigger, ui::Event::ValueChanged, 0, 0);
    return;
  }
  ui.SetAttr(p, mp::kTrigger, ui::Attr::Visible, 1);
  const state::SignalEntry* e = EntryOf(s.config, s.config.signals.items.front());
  int count = 0;
  ui.ItemCount(p, mp::kAvailableList, &count);
  // With the catalogue list empty the count is 0 and the labels stay as they were, although the
  // switch has already been made visible.
  if (!e || e->value_id >= count) return;
  ui.SetAttr(p, mp::kTriggerAbove, ui::Attr::Label, e->label);
  ui.SetAttr(p, mp::kTriggerLevel, ui::Attr::Label, e->unit);
}

void DeleteItemFromList(ui::Ui& ui, state::State& s) {
  ReadSelection(ui, s);
  // The model refuses some deletions, and then the first item is unchanged and the trigger
  // controls need no update. The list is redrawn in either case.
  if (DeleteItemFromList(s.config, s.as_param.cond_logging)) InsertTrigAttr(ui, s);
  ShowSignalList(ui, s);
}

void PickSelected(ui::Ui& ui, state::State& s) {
  int e = SelectedEntry(ui, s);
  if (e >= 0) PickEntry(ui, s, e);
}

void PickFirstDigital(ui::Ui& ui, state::State& s) {
  int d = FirstDigitalEntry(s.config.sig_list);
  if (d < 0) return;
  // Only from the catalogue shown: the transient mode shows none, and the working copy
  // it keeps is another mode's.
  int index = -1;
  ui.IndexOfValue(Main(s), mp::kAvailableList, d, &index);
  if (index < 0) return;
  ui.SetActiveIndex(Main(s), mp::kAvailableList, index);
  // PickEntry reads its range from these two fields, so numbers left from an earlier pick are
  // reset first.
  ui.SetValue(Main(s), mp::kOrderFrom, 1);
  ui.SetValue(Main(s), mp::kOrderTo, 1);
  PickEntry(ui, s, d);
}

int cbSignalBox(ui::Ui& ui, state::State& s, int panel, int /*control*/, ui::Event event,
                int /*data1*/, int /*data2*/) {
  (void)panel;
  switch (event) {
    case ui::Event::ValueChanged: EntrySelected(ui, s, true); break;
    case ui::Event::LeftClick: EntrySelected(ui, s, false); break;
    case ui::Event::LeftDoubleClick: PickSelected(ui, s); break;
    case ui::Event::RightClick:
    case ui::Event::RightDoubleClick: {
      int e = SelectedEntry(ui, s);
      if (e < 0) break;
      // A reference into the working copy, so the label handed to ReplaceItem is the one after the
      // channel step. Passing the same value_id keeps the row resolvable by SelectedEntry.
      state::SignalEntry& entry = s.config.sig_list[static_cast<std::size_t>(e)];
      if (entry.variable) break;
      NextChannel(s.config, e);
      ui.ReplaceItem(Main(s), mp::kAvailableList, entry.list_pos, entry.label, entry.value_id);
      if (!entry.analog && !entry.digital) {
        SetText(ui, Main(s), mp::kDescription, ChannelDescriptionOf(s.config, entry));
      }
      break;
    }
    default: break;
  }
  return 0;
}

int cbDataList(ui::Ui& ui, state::State& s, int /*panel*/, int /*control*/, ui::Event event,
               int data1, int /*data2*/) {
  const bool logger = s.iface.if_type == state::kIfLogger;
  auto& items = s.config.signals.items;
  // Read for every event, because the right-click branch falls back on this selection when data1
  // is not a valid row.
  ReadSelection(ui, s);
  if (event == ui::Event::Commit || event == ui::Event::ValueChanged) {
    // A check mark changed: bring every item's mark in line with its check state.
    for (std::size_t i = 0; i < items.size(); ++i) {
      bool checked = false;
      ui.IsItemChecked(Main(s), mp::kSignalList, static_cast<int>(i), &checked);
      if (checked != items[i].checked) CheckItemMark(items[i], checked, logger);
    }
    // The redraw also takes back a tick that CheckItemMark refused, since the control still shows
    // it while the item is unchecked.
    ShowSignalList(ui, s);
  } else if ((event == ui::Event::RightClick || event == ui::Event::RightDoubleClick) &&
             !logger) {
    int index = data1 >= 0 && data1 < static_cast<int>(items.size()) ? data1
                                                                     : s.config.signals.selected;
    if (index >= 0 && index < static_cast<int>(items.size()) &&
        items[static_cast<std::size_t>(index)].checked) {
      AdvanceMark(items[static_cast<std::size_t>(index)]);
      ShowSignalList(ui, s);
    }
  }
  return 0;
}

int cbList_OK(ui::Ui& ui, state::State& s, int /*panel*/, int /*control*/, ui::Event event,
              int /*data1*/, int /*data2*/) {
  if (event != ui::Event::Commit) return 0;
  // Goes through the list's own double-click handler, so the button and a double click pick in the
  // same way.
  ui.CallCtrlCallback(Main(s), mp::kAvailableList, ui::Event::LeftDoubleClick, 0, 0);
  // PickEntry hides the inputs after a pick; this covers the case where no entry was selected and
  // nothing was picked.
  ShowOrderInputs(ui, s, false);
  return 0;
}

void cbDeleteItem(ui::Ui& ui, state::State& s) { DeleteItemFromList(ui, s); }

void cbDeleteSame(ui::Ui& ui, state::State& s) {
  ReadSelection(ui, s);
  DeleteSame(s.config, s.as_param.cond_logging);
  ShowSignalList(ui, s);
  InsertTrigAttr(ui, s);
}

void cbDeleteAll(ui::Ui& ui, state::State& s) {
  // Passing 0 keeps the model from picking the digital entry itself. With gated logging on,
  // PickFirstDigital does it afterwards through the panel, and only if the catalogue shown
  // contains that entry.
  DeleteAll(s.config, 0);
  ShowSignalList(ui, s);
  InsertTrigAttr(ui, s);
  if (s.as_param.cond_logging) PickFirstDigital(ui, s);
}

}  // namespace config
