#pragma once
// The parameters dialog's page handlers, by the callback names the panel resource
// gives them, and their registration.

#include <vector>

#include "shell/ui/ui.h"
#include "state/state.h"

namespace config {

/// The control handlers of the dialog's pages, by callback name.
using Handler = int (*)(ui::Ui&, state::State&, int panel, int control, ui::Event event, int data1,
                        int data2);
struct NamedHandler {
  const char* name;
  Handler fn;
};
const std::vector<NamedHandler>& DialogHandlers();

/// The configuration's menu commands, by callback name.
struct NamedCommand {
  const char* name;
  void (*fn)(ui::Ui&, state::State&);
};
const std::vector<NamedCommand>& DialogCommands();

/// Registers the configuration's control callbacks (DialogHandlers) and its menu
/// commands (DialogCommands) with `ui`, bound to `state`. Replaces whatever was registered under
/// those names.
void RegisterConfigCallbacks(ui::Ui& ui, state::State& state);

}  // namespace config
