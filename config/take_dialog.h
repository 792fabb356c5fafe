#pragma once
// Confirming the dialog: every page into the records.
#include <string>

#include "shell/ui/ui.h"
#include "state/state.h"

namespace config {

/// Every page but the gating conditions into the records.
void TakeDialog(ui::Ui& ui, state::State& s);
/// The start/stop page's gating conditions into the records.
void TakeGating(ui::Ui& ui, state::State& s);

/// A "%s>%i[x]%i[x]%i[x]" text: three integers each followed by one separator
/// ("23:59:30"). Returns how many were read.
int ReadThreeInts(const std::string& text, int* a, int* b, int* c);

}  // namespace config
