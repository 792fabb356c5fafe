#pragma once
// The signal list and its value-list text, as data: picking catalogue entries,
// deleting items, plot marks and the channel choice on catalogue entries. The panel
// handlers mirror this model into the main panel's controls.

#include <string>
#include <string_view>

#include "state/config_state.h"

namespace config {

/// The list control's escape sequence before a plot number: ESC "p80c".
inline constexpr std::string_view kMarkPrefix = "\x1bp80c";

/// The item text up to its first escape character.
std::string_view CutAtMark(std::string_view text);

/// Replaces the working copy by a fresh copy of the mode's table (modes 0 to 3); any
/// other mode leaves it as it was. Returns true when the copy was replaced.
bool ResetCatalogue(state::ConfigState& cfg, int mode);

/// The value-list text of a sequence of items: one piece per plain item, one per run
/// of consecutive orders or indices of the same entry (and channel).
std::string ValueListText(const state::ConfigState& cfg, std::size_t item_count);

enum class PickResult {
  kAdded,      // items appended and the text updated
  kDuplicate,  // a plain value already in the list: nothing changed
  kTooLong,    // the text would pass kValueListMax: nothing changed
  kBadEntry,   // no such catalogue entry
};

/// Picks catalogue entry `entry` (an index into the working copy) with the order or
/// index range [order_from, order_to] for harmonic and variable entries. `order_to`
/// below `order_from` is raised to it (and written back).
PickResult Pick(state::ConfigState& cfg, int entry, int order_from, int* order_to,
                int cond_logging);

/// Deletes the selected item and rebuilds the text. While gated logging is on a
/// digital-input item stays and nothing changes. Returns true when an item was deleted.
bool DeleteItemFromList(state::ConfigState& cfg, int cond_logging);

/// Deletes every item of the selected item's entry (whatever its channel or order).
void DeleteSame(state::ConfigState& cfg, int cond_logging);

/// Empties the list and the text; with gated logging on picks the first digital entry
/// again so the list keeps its digital input first.
void DeleteAll(state::ConfigState& cfg, int cond_logging);

/// Steps catalogue entry `entry` to its next channel (analog and digital entries over
/// their inputs, the others over the display channels in use) and returns the new
/// channel. A variable entry, or a table with no channel in use, keeps its channel.
int NextChannel(state::ConfigState& cfg, int entry);

/// Plot mark of a check event. Returns false when checking is refused (logger route):
/// the item is unchecked again.
bool CheckItemMark(state::SignalItem& item, bool checked, bool logger_route);
/// Right click on a checked item: plot 1..5 -> next, 6 -> 1.
void AdvanceMark(state::SignalItem& item);
/// Plot number of an item's mark, 0 when it has none.
int MarkOf(std::string_view text);

/// Text of the display channel of a catalogue entry's label; empty for variable,
/// analog and digital entries.
std::string ChannelDescriptionOf(const state::ConfigState& cfg, const state::SignalEntry& entry);

/// The entry of an item in the working copy, nullptr when the value is out of range.
const state::SignalEntry* EntryOf(const state::ConfigState& cfg, const state::SignalItem& item);

}  // namespace config
