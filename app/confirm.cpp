/*
 * Carries out the dialog's OK and Cancel. OK has two paths: with transient_only set it sends the
 * transient conditions and goes on to Finish; otherwise it checks the input, takes the dialog into
 * the records, settles the log file and the sampling mode, and then calls Finish. Finish removes
 * the popup, writes the settings and applies the program state. A refusal returns -1 before
 * Finish, so the popup is not removed.
 */
#include "app/confirm.h"

#include "app/sampling.h"
#include "app/trigger_conditions.h"
#include "config/catalogue.h"
#include "config/channels.h"
#include "config/settings.h"
#include "config/signal_panel.h"
#include "config/take_dialog.h"
#include "config/transient_page.h"
#include "measure/log_files.h"
#include "measure/program_state.h"
#include "resources/quenda_uir.h"
#include "shell/ui/control_values.h"

namespace app {

namespace {

// ChangeSampleMode inverts the menu mark, so the mark is first set to the opposite of the wanted
// state: for transients 0 becomes 1, for the other modes 1 becomes 0. Normal mode only enables the
// item and leaves its mark alone.
void ApplySamplingForMode(ui::Ui& ui, state::State& s, int mode) {
  const int bar = s.panels.menuHandle;
  if (mode == config::kModeNormal) {
    ui.SetMenuAttr(bar, res::menu::kSampling, ui::MenuAttr::Dimmed, 0);
    return;
  }
  // Transients end with sampling on, the harmonic and flicker modes with it off.
  ui.SetMenuAttr(bar, res::menu::kSampling, ui::MenuAttr::Checked,
                 mode == config::kModeTransient ? 0 : 1);
  ChangeSampleMode(ui, s);
  ui.SetMenuAttr(bar, res::menu::kSampling, ui::MenuAttr::Dimmed, 1);
}

/// The channel table for the wiring codes of the confirmed mode.
void ChannelsForMode(state::State& s) {
  state::ConfigState& c = s.config;
  // Codes that a mode does not set stay 0: the transient mode passes only w1, and modes without a
  // case of their own pass four zeros.
  int w1 = 0, a1 = 0, w2 = 0, a2 = 0;
  switch (s.as_param.mode) {
    case config::kModeNormal:
      w1 = c.meas_param0.wire, a1 = c.meas_param0.aron;
      w2 = c.meas_param0_slave.wire, a2 = c.meas_param0_slave.aron;
      break;
    case config::kModeH100:
      w1 = c.meas_paramH100.wire, w2 = c.meas_paramH100_slave.wire;
      break;
    case config::kModeTransient:
      w1 = c.meas_paramTrans.wire;
      break;
    default:
      break;
  }
  config::ComputeChannelTable(s.as_param.model, c.rchan_num, c.chan_num, w1, a1, w2, a2, c.chnl);
}

/// Steps 8 to 10 of the confirmation.
int Finish(ui::Ui& ui, state::State& s, bool after_transient_only) {
  ui.RemovePopup(s.panels.panelPar2);
  // A failed write is reported but does not stop the confirmation: the program state is still
  // applied and 0 is returned.
  if (config::WriteSettings(s.config, s.as_param) == config::kSettingsWriteFailed) {
    ui.MessagePopup(kSettingsErrorTitle, kSettingsErrorText);
  }
  if (!after_transient_only) ChannelsForMode(s);
  measure::ApplyProgramState(ui, s, after_transient_only ? 2 : 1);
  ui.CallCtrlCallback(s.panels.panelHandle, res::main_panel::kTrigger, ui::Event::ValueChanged, 0,
                      0);
  ui.SetWaitCursor(false);
  EndTriggerConditions(ui, s);
  return 0;
}

}  // namespace

int cbPar2_Cancel(ui::Ui& ui, state::State& s, int, int, ui::Event event, int, int) {
  if (event != ui::Event::Commit) return 0;
  ui.ResetTextBox(s.panels.panelCustom, res::custom::kFormula, "");
  ui.RemovePopup(s.panels.panelPar2);
  EndTriggerConditions(ui, s);
  return 0;
}

int cbPar2_OK(ui::Ui& ui, state::State& s, int, int, ui::Event event, int, int) {
  if (event != ui::Event::Commit) return 0;
  s.global_counter = 0;
  ui::Value step = 0;
  ui.GetMenuAttr(s.panels.menuHandle, res::menu::kStep, ui::MenuAttr::Checked, &step);
  // get_if guards the std::get: a value that is not an int gives trans_mode 0 instead of an
  // exception.
  s.trans_mode = std::get_if<int>(&step) && std::get<int>(step) ? 1 : 0;

  if (s.config.transient_only) {
    if (config::SendTransientConditions(ui, s) < 0) return -1;
    state::ConfigState& c = s.config;
    // Finish skips ChannelsForMode when its flag is true, so the table is computed here, from the
    // transient wiring whatever as_param.mode holds.
    config::ComputeChannelTable(s.as_param.model, c.rchan_num, c.chan_num, c.meas_paramTrans.wire,
                                0, 0, 0, c.chnl);
    return Finish(ui, s, true);
  }

  // What cannot be read is refused while the dialog is still up to correct it.
  if (config::CheckDialogInput(ui, s) < 0) return -1;
  config::TakeDialog(ui, s);
  state::AsParam& a = s.as_param;
  const int main = s.panels.panelHandle;
  if (a.data_file && s.iface.if_type != state::kIfLogger) {
    // The one chooser of log files, which refuses a read-only file.
    std::string path;
    // A result of 0 means there is no file to use: saving is switched off in the record, the
    // dialog and the main panel, and the confirmation goes on without it.
    if (measure::ChooseAndCheck(ui, &path) == 0) {
      a.data_file = 0;
      ui.SetValue(s.panels.panelParam, res::param::kSaving, 0);
      ui.SetValue(main, res::main_panel::kSavingLed, 0);
      ui.CallCtrlCallback(s.panels.panelParam, res::param::kSaving, ui::Event::ValueChanged, 0, 0);
    } else {
      ui.SetValue(s.panels.panelParam, res::param::kFileName, path);
      state::SetFileName(&a, path.c_str());
    }
  }
  config::SetSignalBox(ui, s, a.mode);
  // Set after the chooser, so that the file name and the saving LED show its outcome.
  ui.SetValue(main, res::main_panel::kFileName, std::string(a.file_name));
  ui.SetValue(main, res::main_panel::kSavingLed, a.data_file);

  config::TakeGating(ui, s);
  if (a.cond_logging) config::PickFirstDigital(ui, s);
  ApplySamplingForMode(ui, s, a.mode);
  return Finish(ui, s, false);
}

}  // namespace app
