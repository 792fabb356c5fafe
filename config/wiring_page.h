#pragma once
// The wiring choices of the normal and order-99 pages, the channel information box, and
// the synchronisation and VARO8 transient source rings they refill.
#include "shell/ui/ui.h"
#include "state/channel_table.h"
#include "state/state.h"

namespace config {

/// Refills a synchronisation-source ring for one group.
int PrepareSync(ui::Ui& ui, int panel, int ring, int model, int rchan_num,
                const state::ChannelTable& table, int group);
/// Refills the eight VARO8 transient source rings.
int PrepareEvalV8(ui::Ui& ui, int panel, int rchan_num, int count,
                  const state::ChannelTable& table);

int cbWiring(ui::Ui&, state::State&, int, int, ui::Event, int, int);
int cbWiring100(ui::Ui&, state::State&, int, int, ui::Event, int, int);
int cbChanBox(ui::Ui&, state::State&, int, int, ui::Event, int, int);

}  // namespace config
