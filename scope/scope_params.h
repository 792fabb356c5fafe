#pragma once
// The scope parameters: the rule deriving the sampling frequency and recording time,
// the scope dialog, sending the set-up, and reading it at session start.

#include "shell/ui/ui.h"
#include "state/state.h"

namespace scope {

/// Recomputes `record`'s scope_rate (setRate) and record_time (setTime). fixedCycles 1
/// for a VARO8; channels = rchan_num; cycle = the measuring cycle in seconds.
void change_parameter(int setRate, int setTime, int fixedCycles, int channels, float cycle,
                      state::Extended* record);

/// change_parameter with the program's arguments for the connected model and mode. In
/// transient mode an analyzer other than the VARO8 samples at base rate ÷ multiplier,
/// and that is the rate shown and used.
void DeriveScope(const state::State& s, state::Extended* record);

/// The measuring cycle the scope rules use: 1 s in transient mode, else the cycle time.
float ScopeCycle(const state::State& s);

/// Fills and shows the scope dialog.
void ScopeParameters(ui::Ui& ui, state::State& s);
void cbScopePar(ui::Ui& ui, state::State& s);

/// apply != 0: the dialog into `extended`, then "GMUL …;SSAM …" and "GTL" (not for a
/// logger project). 0 or -1 (reported).
int SetExtendedScope(ui::Ui& ui, state::State& s, ViSession session, int apply);

/// Session start with sampling or the value trigger on: the scope set-up sent, the
/// analyzer's report read into `extended`, the derived values shown. -1 when a command
/// cannot be sent, 0 otherwise (a failed read is reported).
int PrepareScope(ui::Ui& ui, state::State& s, int sampling);

int cbRecOK(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int);
int cbRecCancel(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int);
int cbRecCycl(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int);
int cbRecI(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int);
int cbRecU(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int);
int cbRecP(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int);

}  // namespace scope
