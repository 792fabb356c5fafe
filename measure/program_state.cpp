#include "measure/program_state.h"

#include "menus/menu_state.h"

namespace measure {

int ApplyProgramState(ui::Ui& ui, state::State& state, int program_state) {
  menus::MenuContext ctx;
  ctx.main_panel = state.panels.panelHandle;
  ctx.mode = state.as_param.mode;
  ctx.if_type = state.iface.if_type;
  ctx.sample = &state.sample;
  return menus::SetMenuAttribute(ui, menus::QuendaMenuIds(), ctx, program_state,
                                 state.panels.menuHandle, state.panels.gToolbar);
}

}  // namespace measure
