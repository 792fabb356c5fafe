#pragma once
// Confirming the dialog: every page into the records.
#include <string>

#include "shell/ui/ui.h"
#include "state/state.h"

namespace config {

inline constexpr const char* kInputErrorTitle = "Input error";
inline constexpr const char* kStopBeforeStartTitle = "Warning";
inline constexpr const char* kStopBeforeStartText =
    "The stop date and time lie before the start: the run will end at its first reading "
    "after the start.";

/// The start/stop page's texts that are switched on, checked before anything is taken:
/// the first one that does not read as a date, a time or a duration is named in a
/// message, becomes the current page and the result is -1; 0 when all read. A stop
/// before the start is taken with a warning.
int CheckDialogInput(ui::Ui& ui, state::State& s);

/// Every page but the gating conditions into the records.
void TakeDialog(ui::Ui& ui, state::State& s);
/// The start/stop page's gating conditions into the records.
void TakeGating(ui::Ui& ui, state::State& s);

/// A "%s>%i[x]%i[x]%i[x]" text: three integers each followed by one separator
/// ("23:59:30"). Returns how many were read.
int ReadThreeInts(const std::string& text, int* a, int* b, int* c);

}  // namespace config
