/*
 * Both trigger inputs are shown or hidden in one call whenever the switch is committed or changed,
 * with any non-zero value counting as on.
 */
#include "config/value_trigger.h"

#include "resources/quenda_uir.h"
#include "shell/ui/control_values.h"

namespace config {

int cbTrigger(ui::Ui& ui, state::State&, int panel, int control, ui::Event event, int, int) {
  if (event != ui::Event::Commit && event != ui::Event::ValueChanged) return 0;
  const bool on = GetI(ui, panel, control) != 0;
  ui.SetAttrOnList(panel, {res::main_panel::kTriggerAbove, res::main_panel::kTriggerLevel},
                   ui::Attr::Visible, on ? 1 : 0);
  return 0;
}

}  // namespace config
