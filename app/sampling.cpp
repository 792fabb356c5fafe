/*
 * Keeps the sampling mark, the toolbar button, s.sample and the program state in step, and lets a
 * retrieval in step operation save to a file chosen just for it. as_param.data_file links the two
 * ends of CALLGETDATA: the start may set it, and the end clears it through SavingOff.
 */
#include "app/sampling.h"

#include "measure/log_files.h"
#include "measure/program_state.h"
#include "measure/session_menu.h"
#include "resources/quenda_uir.h"
#include "scope/retrieval.h"

namespace app {
namespace {

namespace mp = res::main_panel;

void SavingOff(ui::Ui& ui, state::State& s) {
  s.as_param.data_file = 0;
  ui.SetValue(s.panels.panelParam, res::param::kSaving, 0);
  ui.SetValue(s.panels.panelHandle, mp::kSavingLed, 0);
  ui.CallCtrlCallback(s.panels.panelParam, res::param::kSaving, ui::Event::ValueChanged, 0, 0);
}

}  // namespace

void ChangeSampleMode(ui::Ui& ui, state::State& s) {
  const int bar = s.panels.menuHandle;
  // The menu mark holds the old state: checked gives 0, unchecked gives 1.
  const int now = measure::MenuChecked(ui, s, res::menu::kSampling) ? 0 : 1;
  ui.SetMenuAttr(bar, res::menu::kSampling, ui::MenuAttr::Checked, now);
  if (s.panels.gToolbar) ui.SetToolItemOn(s.panels.gToolbar, 14, now != 0);
  s.sample = now;
  measure::ApplyProgramState(ui, s, 1);
  const int main = s.panels.panelHandle;
  ui.SetAttr(main, mp::kTrigger, ui::Attr::Visible, now ? 0 : 1);
  // The trigger is hidden while sampling, so it is set to 0 and its callback run; otherwise an
  // earlier choice would stay set with no visible control to change it.
  if (now) {
    ui.SetValue(main, mp::kTrigger, 0);
    ui.CallCtrlCallback(main, mp::kTrigger, ui::Event::ValueChanged, 0, 0);
  }
}

int CALLGETDATA(ui::Ui& ui, state::State& s, int, int, ui::Event event, int, int) {
  if (event != ui::Event::Commit) return 0;
  const bool step = measure::MenuChecked(ui, s, res::menu::kStep);
  if (step && s.as_param.data_file == 0) {
    std::string path;
    if (measure::ChooseAndCheck(ui, &path) != 0) {
      ui.SetValue(s.panels.panelParam, res::param::kFileName, path);
      state::SetFileName(&s.as_param, path.c_str());
      ui.SetValue(s.panels.panelHandle, mp::kFileName, path);
      s.as_param.data_file = 1;
    } else {
      // Without a file the retrieval below still runs, with saving off.
      SavingOff(ui, s);
    }
  }
  const int rc = scope::RetrieveSamples(ui, s);
  if (rc < 0) return rc;
  if (step && s.as_param.data_file == 1) SavingOff(ui, s);
  return 0;
}

}  // namespace app
