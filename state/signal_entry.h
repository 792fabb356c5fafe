#pragma once
// One entry of the measured-value catalogue, as the working copy of the active mode
// keeps it.

#include <string>

namespace state {

/// One catalogue entry. In the working copy only `label` ever changes: it carries the
/// channel the operator chose for the entry.
struct SignalEntry {
  std::string query;  // for channel 1 ("UTRMS1?"), or "VAR?"
  std::string unit;   // Windows-1252 ("\xB0" is the degree sign)
  std::string label;  // "Utrms1"
  int value_id = 0;
  int list_pos = 0;
  int integration = 0;
  int digital = 0;
  int variable = 0;
  int analog = 0;
  int max_order = 0;
  int array32 = 0;
  int as_integer = 0;

  bool harmonic() const { return max_order != 0; }
  /// Plain entries are picked one item at a time; the others with an order range.
  bool ranged() const { return max_order != 0 || variable != 0; }
};

}  // namespace state
