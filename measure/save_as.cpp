#include "measure/save_as.h"

#include <string>

#include "measure/log_files.h"
#include "resources/quenda_uir.h"

namespace measure {

int CALLSAVEAS(ui::Ui& ui, state::State& s, int panel) {
  std::string path;
  const int chosen = ChooseAndCheck(ui, &path) != 0 ? 1 : 0;
  // The chosen name is where the rows go: saving switched on with the old path kept
  // would log into a file the operator did not choose.
  if (chosen) {
    state::SetFileName(&s.as_param, path.c_str());
    ui.SetValue(s.panels.panelParam, res::param::kFileName, path);
    ui.SetValue(s.panels.panelHandle, res::main_panel::kFileName, path);
  }
  // The logging page's switch follows, so that a later confirmation keeps the choice.
  ui.SetValue(s.panels.panelParam, res::param::kSaving, chosen);
  ui.CallCtrlCallback(s.panels.panelParam, res::param::kSaving, ui::Event::ValueChanged, 0, 0);
  s.as_param.data_file = chosen;
  ui.SetValue(panel, res::main_panel::kSavingLed, chosen);
  return 0;
}

}  // namespace measure
