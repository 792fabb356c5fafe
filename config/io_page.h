#pragma once
// The inputs/outputs page: the analog group switches.
#include "shell/ui/ui.h"
#include "state/state.h"

namespace config {

int cbGroup1(ui::Ui&, state::State&, int, int, ui::Event, int, int);
int cbGroup1_2(ui::Ui&, state::State&, int, int, ui::Event, int, int);
int cbOGroup1(ui::Ui&, state::State&, int, int, ui::Event, int, int);
int cbOGroup2(ui::Ui&, state::State&, int, int, ui::Event, int, int);

}  // namespace config
