/*
 * Reacts to events of the main panel, the error panel and panels with a plain OK, and to two menu
 * commands. Closing the main panel hands over to EndProgram, which leaves the session, closes the
 * windows and stops the loop. Events without an action return 0 as well.
 */
#include "app/panel_callbacks.h"

#include <string>

#include "app/startup.h"

namespace app {
namespace {

// Both letter cases are compared, so the shortcut does not depend on which one the key code was
// made from.
bool IsCtrlD(int key) { return key == ui::KeyCtrl('D') || key == ui::KeyCtrl('d'); }

void ToggleDiagnostics(ui::Ui& ui, state::State& state, int panel) {
  // Flipped first, since everything below follows the new value: the panel's window frame is shown
  // exactly when diagnostics are off.
  state.debug = state.debug ? 0 : 1;
  if (state.debug) {
    ui.ConfigureStdio(kStdioMaxLines, /*bring_to_front=*/false, /*line_numbers=*/false,
                      /*left=*/0, kStdioTop);
    ui.StdioClear();
  }
  ui.SetStdioVisible(state.debug != 0);
  ui.SetPanelAttr(panel, ui::PanelAttr::WindowFrameVisible, state.debug ? 0 : 1);
}

}  // namespace

int CALLPANEL(ui::Ui& ui, state::State& state, int panel, ui::Event event, int event_data1) {
  switch (event) {
    case ui::Event::Close:
      state.sequence.reset();
      EndProgram(ui, state, panel);
      break;
    case ui::Event::KeyPress:
      if (IsCtrlD(event_data1)) ToggleDiagnostics(ui, state, panel);
      break;
    default:
      break;
  }
  return 0;
}

int CALLPANELIF(ui::Ui&, state::State&, int, ui::Event, int) { return 0; }

int CALLPANELERROR(ui::Ui& ui, state::State& state, int, ui::Event event, int) {
  if (event == ui::Event::Close) ui.HidePanel(state.panels.panelHandleERR);
  return 0;
}

int cbOK(ui::Ui& ui, state::State&, int panel, int, ui::Event event, int, int) {
  if (event == ui::Event::Commit) ui.HidePanel(panel);
  return 0;
}

void cbSetup(ui::Ui& ui, state::State& state) { app::StartSetup(ui, state); }

void cbAbout(ui::Ui& ui, state::State& state) {
  std::string text = ui.PanelTitle(state.panels.panelHandle);
  if (text.empty()) text = app::kProgramTitle;
  text += "\nMeasurement program for the VARO power analyzers and the VEDRA data logger";
  ui.MessagePopup(kAboutTitle, text);
}

}  // namespace app
