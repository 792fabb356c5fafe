#pragma once
// The measured-value catalogue: four constant tables, one per measuring mode that
// offers values, and the rules that turn an entry into a query for a channel.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "state/signal_entry.h"

namespace config {

inline constexpr int kModeNormal = 0;
inline constexpr int kModeCE = 1;
inline constexpr int kModeFlicker = 2;
inline constexpr int kModeH100 = 3;
inline constexpr int kModeTransient = 4;

/// A fresh copy of a mode's table (modes 0 to 3); empty for any other mode.
std::vector<state::SignalEntry> CatalogueTable(int mode);
/// Number of entries of a mode's table (0 for modes without one).
int CatalogueSize(int mode);

/// The query of `entry` for channel `n`: "UTRMS1?" for 12 gives "UTRMS12?"; "VAR?"
/// never changes.
std::string QueryForChannel(const state::SignalEntry& entry, int n);

/// A label split at its first run of digits: "PFind/cap2" gives stem "PFind/cap" and
/// channel 2. `found` is false when the label has no digit.
struct LabelParts {
  std::string stem;
  int channel = 0;
  bool found = false;
};
LabelParts SplitLabel(std::string_view label);

/// The label with its channel replaced: everything from the first digit on becomes n.
std::string LabelWithChannel(std::string_view label, int n);

/// Unit of a chosen item: the entry `value_id` of the active mode's table ("" if none).
std::string UnitOf(int mode, int value_id);

/// Index of the first entry with the digital flag, -1 when the table has none.
int FirstDigitalEntry(std::span<const state::SignalEntry> entries);

}  // namespace config
