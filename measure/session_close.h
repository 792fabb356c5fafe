#pragma once
// Ending a run and the session: the operator's "Stop measurement and disconnect a
// VARO", a run that ended by itself, and failed starts.

#include "shell/ui/ui.h"
#include "state/state.h"

namespace measure {

/// Stops a continuous run's worker and waits until it has left (its rows are then in
/// its log file, which it has closed). `VAROX_open` is 0 afterwards; returns what it
/// was. Nothing is sent to the analyzer.
int StopRun(ui::Ui& ui, state::State& s);
/// byWorker 1: the run ended by itself (the call runs on the UI thread once the worker
/// has left); 0: anything else, which stops a running worker and waits for it.
void CloseVAROSession(ui::Ui& ui, state::State& s, int byWorker);
/// Releases the session's tables, stores the notebook and hands the analyzer back.
/// 0, or the negative status of the step that failed.
int CloseSession(ui::Ui& ui, state::State& s);
void cbCloseSession(ui::Ui& ui, state::State& s);

/// Shows the error panel with a text (failed commands).
void ShowErrorPanel(ui::Ui& ui, state::State& s, const std::string& text);

}  // namespace measure
