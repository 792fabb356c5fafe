#pragma once
// Callbacks of the main panel, the interface panel, the error panel and the panels that
// only need closing, and the menu
// command that starts a new set-up.

#include "shell/ui/ui.h"
#include "state/state.h"

namespace app {

/// Main panel: close ends the program; Ctrl+D toggles the diagnostic output window.
int CALLPANEL(ui::Ui& ui, state::State& state, int panel, ui::Event event, int event_data1);
/// Interface panel: no action.
int CALLPANELIF(ui::Ui& ui, state::State& state, int panel, ui::Event event, int event_data1);
/// Error panel: close hides it.
int CALLPANELERROR(ui::Ui& ui, state::State& state, int panel, ui::Event event, int event_data1);
/// OK of a panel that only needs closing (error, summary and notice panels): hides it.
int cbOK(ui::Ui& ui, state::State& state, int panel, int control, ui::Event event, int, int);
/// "Connect VARO and create a configuration": opens the parameters dialog.
void cbSetup(ui::Ui& ui, state::State& state);

/// "About QUENDA" of the last menu: the program's name, version and purpose.
void cbAbout(ui::Ui& ui, state::State& state);
inline constexpr const char* kAboutTitle = "About QUENDA";

/// Lines the diagnostic window keeps.
inline constexpr int kStdioMaxLines = 10000;
/// The model knows no screen: the diagnostic window sits at the left edge, centred
/// on a 768-pixel-high reference screen with its own 300-pixel height.
inline constexpr int kStdioTop = (768 - 300) / 2;

}  // namespace app
