#pragma once
// The ranges page: sensor choices, auto-range switches, clamps and the range rings
// they refill.
#include <string>

#include "shell/ui/ui.h"
#include "state/state.h"

namespace config {

/// Refills a range ring from a channel's line of a range list.
int DecodeRanges(ui::Ui& ui, int panel, int ring, int channel_index, const std::string& list,
                 const std::string& unit, const std::string& small_unit);

int cbShunt(ui::Ui&, state::State&, int, int, ui::Event, int, int);
int cbUsensor(ui::Ui&, state::State&, int, int, ui::Event, int, int);
int cbAutoRangeI(ui::Ui&, state::State&, int, int, ui::Event, int, int);
int cbAutoRangeU(ui::Ui&, state::State&, int, int, ui::Event, int, int);
int cbClamp(ui::Ui&, state::State&, int, int, ui::Event, int, int);
int cbRanges(ui::Ui&, state::State&, int, int, ui::Event, int, int);

}  // namespace config
