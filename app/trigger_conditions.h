#pragma once
// "Set triggering conditions for the transients": the parameters dialog reopened with
// only its measurement page, and the mode fixed, while a transient search is set up.

#include "shell/ui/ui.h"
#include "state/state.h"

namespace app {

/// Opens the parameters dialog for the transient trigger conditions alone.
void cbTriggerCond(ui::Ui& ui, state::State& s);

/// The dialog was confirmed or cancelled: a trigger-only edit ends, and the pages and the
/// mode choice it took away come back. Nothing happens outside such an edit.
void EndTriggerConditions(ui::Ui& ui, state::State& s);

}  // namespace app
