#pragma once
// Commands that bring the parameters dialog up on one of its pages.
#include "shell/ui/ui.h"
#include "state/state.h"

namespace config {

/// Brings up the dialog (once: a dialog already up is not stacked again) with `page`
/// usable and current. Returns the page's tab index, or -1 when `page` is not one of
/// the dialog's pages.
int ShowPageAlone(ui::Ui& ui, state::State& s, int page);

/// Commands: the dialog comes up on the measurement page, or on the analog inputs and
/// outputs page. Return 0, or -1 when the page is not one of the dialog's.
int cbMeasureP(ui::Ui& ui, state::State& s);
int CALLIO(ui::Ui& ui, state::State& s);

}  // namespace config
