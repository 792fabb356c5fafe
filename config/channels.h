#pragma once
// The channel table: which display channels exist under a wiring, their kind, group
// and description.

#include <array>
#include <string>
#include <vector>

#include "state/channel_table.h"

namespace config {

/// The 70 description texts, numbered from 1 as the wiring tables refer to them.
const char* Description(int number);

/// VARO1/VARO4: fills the table for a wiring code. `count` is `chan_num`. Returns 0.
int CalculateChannelsFromWiring(int wiring, int linked, int count, state::ChannelTable& table);
/// VARO8 channels 1 to 4: empties the table first. Returns 0.
int CalculateChannelsFromWiringV8(int wiring, int linked, int count, state::ChannelTable& table);
/// VARO8 channels 5 to 8: only adds to the table. Returns 0.
int CalculateChannelsFromWiringV8_2(int wiring, int linked, int count, state::ChannelTable& table);

/// The computation the caller runs for a model: the VARO8 pair (second pair only with
/// more than four measuring channels), the VARO1/VARO4 one otherwise.
void ComputeChannelTable(int model, int rchan_num, int chan_num, int wire1, int aron1, int wire2,
                         int aron2, state::ChannelTable& table);

/// Codes that leave a pair with one group only (its second group is unused).
bool SingleGroupWiring(int wiring);

/// One item of a choice: its text and value.
struct Choice {
  std::string label;
  int value = 0;
  bool operator==(const Choice&) const = default;
};

/// The synchronisation sources offered to one group (item value = the analyzer's
/// source number).
std::vector<Choice> SyncSources(int model, int rchan_num, const state::ChannelTable& table,
                                int group);

/// The transient trigger sources of one VARO8 channel: "i", "u" and "p" for every
/// measured or calculated display channel in use.
std::vector<Choice> TransientSources(int chan_num, const state::ChannelTable& table);

/// True when display channel n (1-based) is in use.
bool ChannelInUse(const state::ChannelTable& table, int n);

}  // namespace config
