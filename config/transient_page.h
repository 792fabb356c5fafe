#pragma once
// The transient pages (VARO1/VARO4 and VARO8): their handlers, reading their trigger
// conditions, and sending them when only the conditions are edited.
#include "shell/ui/ui.h"
#include "state/state.h"

namespace config {

inline constexpr const char* kTocrErrorTitle = "Error";
inline constexpr const char* kTocrErrorText = "Unable to set command: TOCR";

int cbWiringTr(ui::Ui&, state::State&, int, int, ui::Event, int, int);
int cbAnd(ui::Ui&, state::State&, int, int, ui::Event, int, int);

/// The VARO1/VARO4 transient page: rec, pre, dur, wiring and the groups in use.
void TakeTransientPage(ui::Ui& ui, int p, int rchan_num, state::MeasParamTrans& r);
/// The VARO8 transient page's condition of channel k.
state::CondV8 TakeCondV8(ui::Ui& ui, int p, int k);
/// Transient-only editing: send the trigger conditions now. Returns 0 or -1.
int SendTransientConditions(ui::Ui& ui, state::State& s);

}  // namespace config
