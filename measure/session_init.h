#pragma once
// "Connect and initialise the VARO": opens the session, replays the settings script,
// sends the formula and prepares the session's tables, plots, data-table header and
// first log file.

#include <string>

#include "shell/ui/ui.h"
#include "state/state.h"

namespace measure {

inline constexpr const char* kProgressTitle = "Initialisation Status";
inline constexpr const char* kNoAnswerTitle = "No answer to *RST;*OPC?";
inline constexpr const char* kSearchOfferTitle = "Search";
inline constexpr const char* kScriptErrorTitle = "Error while configuring VARO";
inline constexpr const char* kFormulaErrorTitle = "Unable to send formula";
/// Lines of "setting.cfg" before its commands.
inline constexpr int kScriptHeaderLines = 4;

void cbInitVARO(ui::Ui& ui, state::State& s);
/// Reads the mode switches and runs InitSession; program state 2 on success.
int InitVAROSession(ui::Ui& ui, state::State& s);
/// 0 on success, a negative status on failure.
int InitSession(ui::Ui& ui, state::State& s, int sampling, int step);

/// The session time-out after initialisation: 1000 x cycle + 500 ms.
int SessionTimeoutMs(float cycle);

}  // namespace measure
