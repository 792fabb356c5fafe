#pragma once
// The log-file options page, also brought up on its own.
#include "shell/ui/ui.h"
#include "state/state.h"

namespace config {

int cbParam_OK(ui::Ui&, state::State&, int, int, ui::Event, int, int);
int cbParam_Cancel(ui::Ui&, state::State&, int, int, ui::Event, int, int);
int cbLen(ui::Ui&, state::State&, int, int, ui::Event, int, int);

/// The options page's log-file layout (copy mode, header line, date and time columns,
/// separator, decimal point, lines per file) into `a`.
void TakeFileLayout(ui::Ui& ui, int panel, state::AsParam& a);

/// Command: the dialog comes up on the options page, whose own OK and Cancel then close
/// it again. Returns 0, or -1 when the page is not one of the dialog's.
int cbOptions(ui::Ui& ui, state::State& s);

}  // namespace config
