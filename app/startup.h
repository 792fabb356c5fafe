#pragma once
// The program's entry and its start-up, set-up start and quit.
//
// Front ends and tools: make a ui::Ui on their clock and operator, a State, then
//   RunQuenda(ui, state)    start up, run the event loop until quit; 0, or -1 when
//                           start-up fails (the program's exit code);
//   StartQuenda(ui, state)  start up only (everything before the loop: panels loaded,
//                           menus, toolbar, tooltips, state 0, defaults, the
//                           parameters dialog open as a modal popup); 0 or -1. The
//                           caller then drives the Ui itself (tests, screenshots).
// Both register the panel resource "quenda.uir" and every callback it names.

#include "shell/ui/ui.h"
#include "state/state.h"

namespace app {

inline constexpr const char* kResourceFile = "quenda.uir";
/// The main panel's title: the program's name and its four-character version.
inline constexpr const char* kProgramTitle = "QUENDA 2.21";

int StartQuenda(ui::Ui& ui, state::State& state);
/// As above with a given panel resource (tests use damaged ones).
int StartQuenda(ui::Ui& ui, state::State& state, const ui::Resource& resource);
int RunQuenda(ui::Ui& ui, state::State& state);

/// Defaults of the parameter records and an empty command sequence buffer.
void InitParameters(state::State& state);
/// Shows or hides the start page's manual interface inputs to match their switch, then
/// opens the parameters dialog as a modal popup. Returns 0 or a negative Ui status.
int StartSetup(ui::Ui& ui, state::State& state);
/// Ends a connected session for the program's end: a running acquisition is stopped
/// and waited for, then the analyzer is left local with continuous measurement off and
/// its language SCPI, and the session is closed. Nothing is sent when not connected.
void LeaveSession(ui::Ui& ui, state::State& state);
/// The program's end (quit, or the main window closed): leaves the session, closes
/// every other window, discards `panel` and ends the event loop.
void EndProgram(ui::Ui& ui, state::State& state, int panel);
/// Quit: leaves a connected analyzer in local operation, discards the main panel and
/// ends the event loop. Never fails.
void CALLQUIT(ui::Ui& ui, state::State& state, int menu_bar, int item, int panel);

}  // namespace app
