/*
 * Packs the state's current records into a context for the shell's menu code and returns that
 * code's result.
 */
#include "measure/program_state.h"

#include "shell/menu_state.h"

namespace measure {

int ApplyProgramState(ui::Ui& ui, state::State& state, int program_state) {
  shell::MenuContext ctx;
  ctx.main_panel = state.panels.panelHandle;
  ctx.mode = state.as_param.mode;
  ctx.if_type = state.iface.if_type;
  // Borrowed, not copied: ctx lives only for this call.
  ctx.sample = &state.sample;
  return shell::SetMenuAttribute(ui, shell::QuendaMenuIds(), ctx, program_state,
                                 state.panels.menuHandle, state.panels.gToolbar);
}

}  // namespace measure
