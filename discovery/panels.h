#pragma once
// The panels adapted to the analyzer found: option list, measuring modes, filter,
// coupling and wiring choices, sensor and range choices, trigger sources, per-model
// constants and the per-channel and per-group controls shown.

#include <cstdint>
#include <string>
#include <vector>

#include "shell/ui/ui.h"
#include "state/state.h"

namespace discovery {

/// One entry of an analyzer list reply.
struct ListItem {
  int value = 0;
  std::string label;
};
/// A list reply: first character skipped, then "number,label;" items. Text after the
/// last ";" is ignored, as is an item whose number does not parse.
std::vector<ListItem> ParseListReply(const std::string& reply);

/// An option of the start page's option list: its label and its bit in the options word.
struct OptionEntry {
  const char* label;
  int bit;
};
const std::vector<OptionEntry>& OptionEntries(int model);

/// Measuring modes offered for an options word: ("Norm", 0) and the optional ones.
std::vector<ListItem> MeasuringModes(std::int32_t options);

/// Rebuilds everything in the panels that depends on the analyzer found, for `n`
/// measuring channels and the model in `as_param`.
void LoadCustomSettings(ui::Ui& ui, state::State& s, int n, std::int32_t options,
                        const std::string& filters, const std::string& couplings,
                        const std::string& wiring_a, const std::string& wiring_b);

}  // namespace discovery
