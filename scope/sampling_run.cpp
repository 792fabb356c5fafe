/*
 * Takes captures of samples in two ways: StartSampling either makes one capture for the operator
 * to retrieve, or arms the timer so that SamplingTick captures and retrieves by itself.
 * VAROX_start carries the permission between ticks: 1 lets the next tick capture, 0 makes it
 * return at once. On both paths ActivateSampling has to succeed before SetFromTill and the
 * retrieval follow.
 */
#include "scope/sampling_run.h"

#include "config/catalogue.h"
#include "resources/quenda_uir.h"
#include "scope/capture.h"
#include "scope/retrieval.h"
#include "scope/samples_file.h"

namespace scope {
namespace {

namespace mp = res::main_panel;

void CapturesWaiting(ui::Ui& ui, const state::State& s) {
  ui.SetValue(s.panels.panelHandle, mp::kReceivedLed, 0);
  ui.SetValue(s.panels.panelHandle, mp::kWaitingLed, 1);
}

}  // namespace

int StartSampling(ui::Ui& ui, state::State& s, int step) {
  const state::Panels& p = s.panels;
  if (step) {
    s.as_param.interval = 0;
    ui.SetValue(p.panelParam, res::param::kInterval, 0.0);
    if (ActivateSampling(ui, s, s.config.rchan_num, s.config.chan_num) < 0) return -1;
    SetFromTill(ui, s);
    PreparePlotPanel(ui, s, s.config.chan_num, s.config.rchan_num);
    ui.DisplayPanel(p.panelDAvail);
    ui.WaitForCommit(p.panelDAvail, res::davail::kRetrieve);
  } else {
    ui.SetAttr(p.panelHandle, mp::kTimer, ui::Attr::TimerInterval,
               s.as_param.mode == config::kModeTransient ? 0.001 : 15.0);
    s.VAROX_start = 1;
  }
  CapturesWaiting(ui, s);
  return 0;
}

int SamplingTick(ui::Ui& ui, state::State& s, std::string_view base) {
  if (s.VAROX_open.load() != 1) s.capture_counter = 0;
  if (s.VAROX_open.load() != 1 || s.VAROX_start.load() != 1) return 0;
  const state::Panels& p = s.panels;
  // Cleared before the capture so that a tick arriving meanwhile returns early. This function sets
  // it again after a successful retrieval, so a failed capture leaves later ticks idle.
  s.VAROX_start = 0;
  if (s.as_param.data_file == 1)
    ui.SetValue(p.panelHandle, mp::kFileName, SamplesFileName(base, s.capture_counter, false));
  if (ActivateSampling(ui, s, s.config.rchan_num, s.config.chan_num) < 0) {
    ui.SetWaitCursor(false);
    ui.SetMenuAttr(p.menuHandle, res::menu::kStart, ui::MenuAttr::Dimmed, 0);
    s.VAROX_start = 0;
    return 0;
  }
  SetFromTill(ui, s);
  if (ui.CallCtrlCallback(p.panelDAvail, res::davail::kRetrieve, ui::Event::Commit, 0, 0) < 0)
    return kTickCloseSession;
  CapturesWaiting(ui, s);
  ui.SetWaitCursor(false);
  // Raised after the name was built, so the first file after opening is numbered 0.
  ++s.capture_counter;
  s.VAROX_start = 1;
  ui.ResetTimer(p.panelHandle, mp::kTimer);
  return 0;
}

}  // namespace scope
