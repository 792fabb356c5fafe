#include "measure/session_close.h"

#include "config/catalogue.h"
#include "measure/log_files.h"
#include "measure/notebook.h"
#include "measure/program_state.h"
#include "measure/session_menu.h"
#include "resources/quenda_uir.h"

namespace measure {

void ShowErrorPanel(ui::Ui& ui, state::State& s, const std::string& text) {
  ui.SetValue(s.panels.panelHandleERR, res::error::kMessage, text);
  ui.DisplayPanel(s.panels.panelHandleERR);
}

namespace {

/// Waits for the acquisition worker to leave and gives its id back.
void JoinWorker(ui::Ui& ui, state::State& s) {
  if (s.functionID == 0) return;
  ui.WaitForFunction(s.functionID, nullptr);
  ui.ReleaseFunction(s.functionID);
  s.functionID = 0;
}

/// Hands the session back to the driver; the plot buffer goes unless sampling keeps it.
/// `quick`: close only, nothing more is sent.
void ReleaseSession(state::State& s, bool sampling, bool quick = false) {
  // The full close fails quietly when no session exists.
  if (s.varox && s.id != 0) s.varox->VAROX_close(s.id, quick ? VI_TRUE : VI_FALSE);
  s.id = 0;
  if (!sampling) s.graph_buf.With([](auto& buf) { buf.clear(); });
}

}  // namespace

int StopRun(ui::Ui& ui, state::State& s) {
  const int was_open = s.VAROX_open.exchange(0);
  JoinWorker(ui, s);
  return was_open;
}

int CloseSession(ui::Ui& ui, state::State& s) {
  s.VAROX_start = 0;
  const bool sampling = MenuChecked(ui, s, res::menu::kSampling);
  s.buf_l.clear();
  s.long_flag.clear();
  if (!sampling) {
    s.plot_num.clear();
    s.item_num.clear();
  }
  if (s.note_open == 1) {
    WriteNoteBook(ui, s, s.f_note.get());
    s.f_note.reset();
    s.note_open = 0;
  }
  if (s.VAROX_open.load() == 1 && s.varox) {
    driver::ortellVAROX& d = *s.varox;
    ui.SetValue(s.panels.panelHandle, res::main_panel::kConnectionLed, 0);
    if (s.as_param.needs_start == 1 || s.as_param.mode == config::kModeFlicker) {
      const ViStatus rc = d.VAROX_writeInstrData(s.id, "STOP\n");
      if (rc < 0) {
        ShowErrorPanel(ui, s, "Unable to set command: STOP");
        return rc;
      }
      s.as_param.needs_start = 0;
    }
    s.running = 0;
    if (const ViStatus clear = d.VAROX_DeviceClear(s.id); clear < 0) {
      ui.MessagePopup("Error", driver::CannotClearText(clear));
      // A link that is gone cannot be cleared; keeping it "open" would leave the
      // program connected to nothing, so the close goes on. The analyzer is still told
      // to stop streaming and go local, and the failing clear is not tried again.
      s.VAROX_open = 0;
      d.VAROX_writeInstrData(s.id, "CONT OFF;:GTL\n");
      ReleaseSession(s, sampling, true);
      return -1;
    }
    viFlush(s.id, VI_READ_BUF_DISCARD);
    d.VAROX_setTimeout(s.id, 3000);
    if (ViStatus rc = viSetAttribute(s.id, VI_ATTR_TERMCHAR_EN, VI_TRUE); rc < 0) return rc;
    ViUInt16 intf = 0;
    viGetAttribute(s.id, VI_ATTR_INTF_TYPE, &intf);
    if (intf == VI_INTF_ASRL) {
      if (ViStatus rc = viSetAttribute(s.id, VI_ATTR_ASRL_END_OUT, VI_ASRL_END_TERMCHAR); rc < 0)
        return rc;
    }
    s.VAROX_open = 0;
  }
  ReleaseSession(s, sampling);
  return 0;
}

void CloseVAROSession(ui::Ui& ui, state::State& s, int byWorker) {
  const bool sampling = MenuChecked(ui, s, res::menu::kSampling);
  const bool step = MenuChecked(ui, s, res::menu::kStep);
  // After a run that ended by itself the operator still looks at its plots: the window
  // stays until the operator closes it.
  if (byWorker == 0) ui.HidePanel(sampling ? s.panels.panelView : s.panels.panelGraph);
  if (!sampling && !step) {
    if (byWorker == 1) {
      JoinWorker(ui, s);
      ++s.global_counter;
    } else {
      // The session is still open afterwards, so integration is stopped and the
      // analyzer cleared below as for any close.
      s.VAROX_open = StopRun(ui, s);
      s.global_counter = 0;
    }
  }
  // The worker reads this until it has left.
  s.hwelle = 0;
  ui.SetAttr(s.panels.panelHandle, res::main_panel::kTimer, ui::Attr::TimerEnabled, 0);
  CloseSession(ui, s);
  ShowSavingChoice(ui, s);
  ApplyProgramState(ui, s, 1);
  ui.SetValue(s.panels.panelHandle, res::main_panel::kConnectionLed, 0);
}

void cbCloseSession(ui::Ui& ui, state::State& s) {
  s.waiting = 0;
  s.as_param.data_file = 0;
  ui.SetValue(s.panels.panelParam, res::param::kSaving, 0);
  ui.SetValue(s.panels.panelHandle, res::main_panel::kSavingLed, 0);
  ui.CallCtrlCallback(s.panels.panelParam, res::param::kSaving, ui::Event::ValueChanged, 0, 0);
  CloseVAROSession(ui, s, 0);
}

}  // namespace measure
