#pragma once
// The program version as the main panel's title carries it.

#include "shell/ui/ui.h"

namespace measure {

/// Reads the last four characters of the panel's title as a real (leading text
/// skipped). Returns 0, or the negative status of the title query.
int ExtractVersionFromTitle(ui::Ui& ui, float* version, int panel);

}  // namespace measure
