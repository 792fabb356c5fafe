#pragma once
// The parameters dialog's OK and Cancel: the confirmation takes every page into the
// records, chooses the log file, writes the settings script and sets the program state.

#include "shell/ui/ui.h"
#include "state/state.h"

namespace app {

inline constexpr const char* kSettingsErrorTitle = "Error";
inline constexpr const char* kSettingsErrorText =
    "Unable to write the settings file setting.cfg.\n"
    "The VARO cannot be configured until the parameters are confirmed again.";

int cbPar2_OK(ui::Ui&, state::State&, int, int, ui::Event, int, int);
int cbPar2_Cancel(ui::Ui&, state::State&, int, int, ui::Event, int, int);

}  // namespace app
