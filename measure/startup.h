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

#include "measure/state.h"
#include "shell/ui/ui.h"

namespace measure {

inline constexpr const char* kResourceFile = "quenda.uir";
/// The main panel's title: the program's name and its four-character version.
inline constexpr const char* kProgramTitle = "QUENDA 2.21";

int StartQuenda(ui::Ui& ui, State& state);
/// As above with a given panel resource (tests use damaged ones).
int StartQuenda(ui::Ui& ui, State& state, const ui::Resource& resource);
int RunQuenda(ui::Ui& ui, State& state);

/// Defaults of the parameter records and an empty command sequence buffer.
void InitParameters(State& state);
/// Shows or hides the start page's manual interface inputs to match their switch, then
/// opens the parameters dialog as a modal popup. Returns 0 or a negative Ui status.
int StartSetup(ui::Ui& ui, State& state);
/// Reads the last four characters of the panel's title as a real (leading text
/// skipped). Returns 0, or the negative status of the title query.
int ExtractVersionFromTitle(ui::Ui& ui, float* version, int panel);
/// Quit: leaves a connected analyzer in local operation, discards the main panel and
/// ends the event loop. Never fails.
void CALLQUIT(ui::Ui& ui, State& state, int menu_bar, int item, int panel);

/// Program state 0..3 on menus, toolbar and main panel, from the state's records.
int ApplyProgramState(ui::Ui& ui, State& state, int program_state);

}  // namespace measure
