#pragma once
// The callback table: every control, panel and menu callback name the panel resource
// uses, bound to the program's handlers on this run's State.

#include <string>
#include <vector>

#include "shell/ui/ui.h"
#include "menus/unavailable.h"
#include "state/state.h"

namespace app {

/// Registers the program's handlers with `ui`. A name the resource uses for a command
/// this version does not carry gets a handler that tells the operator so ("Warning"),
/// so that every panel loads and nothing fails silently.
void RegisterCallbacks(ui::Ui& ui, state::State& state, const ui::Resource& resource);

/// Callback names of `resource` that RegisterCallbacks serves with the notice.
std::vector<std::string> UnavailableCallbacks(const ui::Resource& resource);

}  // namespace app
