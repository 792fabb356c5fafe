#pragma once
// The command that chooses the log file from the main window's menu.
#include "shell/ui/ui.h"
#include "state/state.h"

namespace measure {

/// Runs the log-file chooser. A file chosen switches saving on and becomes the path the
/// next session logs to; a cancel switches saving off and keeps the path. `panel` (the
/// menu's panel) shows the result on its saving indicator, and the logging page follows.
/// Returns 0.
int CALLSAVEAS(ui::Ui& ui, state::State& s, int panel);

}  // namespace measure
