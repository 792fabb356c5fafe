#pragma once
// The extended trigger of a channel group: source "X" of a group's synchronisation
// selector opens a small dialog over that group's record, `xtrig_A` or `xtrig_B`.

#include "shell/ui/ui.h"
#include "state/state.h"

namespace scope {

/// The synchronisation source that selects the extended trigger (models other than VARO8).
inline constexpr int kSyncExtended = 4;

/// Group A's (0) or group B's (1) record into the dialog's four fields.
void SetTrigerParameter(ui::Ui& ui, state::State& s, int group);
/// The dialog's four fields into group A's (0) or group B's (1) record.
void GetTrigerParameter(ui::Ui& ui, state::State& s, int group);

/// Commit of group A's or group B's synchronisation selector.
int cbSync_A(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int);
int cbSync_B(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int);
/// The dialog's OK keeps the fields in the record of `group`; Cancel keeps the record.
int cbXtrigOK(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int);
int cbXTrigCancel(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int);

}  // namespace scope
