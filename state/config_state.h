#pragma once
// Everything the measurement configuration owns at run time: the parameter records,
// the working copy of the catalogue, the signal list, the channel table and counts, and
// the analyzer's range lists. One object per program run (a member of the program's
// State), used on the UI thread only.

#include <array>
#include <string>
#include <vector>

#include "state/channel_table.h"
#include "state/param_records.h"
#include "state/signal_entry.h"

namespace state {

inline constexpr int kModelVaro1 = 0;
inline constexpr int kModelVaro4 = 1;
inline constexpr int kModelVaro8 = 2;

/// Limit of the value-list text the analyzer accepts in one query.
inline constexpr std::size_t kValueListMax = 4095;
/// Limit of one signal-list item's text (mark excluded).
inline constexpr std::size_t kItemTextMax = 19;
/// Channels 1 to 4 have a clamp choice on the ranges page.
inline constexpr int kClampChannels = 4;

/// One item of the signal list. `text` may carry the plot mark (ESC "p80c" digit).
struct SignalItem {
  std::string text;
  int value = 0;  // value_id of the catalogue entry in the mode it was picked in
  bool checked = false;
};

/// The signal list and its value-list text, always kept in step.
struct SignalList {
  std::vector<SignalItem> items;
  int selected = -1;  // index of the selected item, -1 when the list is empty
  std::string text;   // value-list text in the analyzer's query syntax
};

struct ConfigState {
  // Parameter records.
  MeasParam0 meas_param0;
  MeasParam0 meas_param0_slave;  // VARO8 channels 5 to 8: groups C (A fields) and D (B fields)
  int32_t href = 0, href_b = 0, href_s = 0, href_s_b = 0;
  MeasParamCE meas_paramCE;
  MeasParamCEFL meas_paramCE_FL;
  MeasParamH100 meas_paramH100;
  MeasParamH100 meas_paramH100_slave;
  int32_t fdiv_2 = 0;  // order-99 divider of group B as older files carry it
  MeasParamTrans meas_paramTrans;
  std::array<CondV8, kMaxChannels> condV8{};
  XTrig xtrig_A, xtrig_B;
  AnalogIo io;
  std::array<ChRange, kMaxChannels> ch_range{};
  std::array<int32_t, kMaxChannels> shunt{};    // 0 internal, 1 external, 2 HF input
  std::array<int32_t, kMaxChannels> u_shunt{};  // 0 internal, 1 external
  /// Channels 1 to 4: the clamp choice's nominal current (A), and 1 where the current-range
  /// choice held that clamp's ranges rather than the current input's own.
  std::array<float, kClampChannels> clamp{};
  std::array<int32_t, kClampChannels> clamp_ranges{};
  int32_t zsup = 0;     // zero suppression; only a loaded configuration sets it
  int32_t len = 0;      // 1: the session locks the analyzer ("LEN"), else "GTL"
  int32_t support = 0;  // start/stop support switch
  std::string formula;

  // Catalogue working copy of the active mode (labels carry the chosen channels).
  std::vector<SignalEntry> sig_list;
  SignalList signals;

  // Channels.
  ChannelTable chnl{};
  int rchan_num = 4;  // measuring channels of the model
  int chan_num = 16;  // display channels
  int ai_number = 4;  // analog inputs
  int di_number = 1;  // digital inputs

  // Range lists as the analyzer reports them: one line per measuring channel.
  std::string uranges, uranges_ext, iranges_int, iranges_ext, iranges_hf;

  /// The dialog edits only the transient trigger conditions (until confirm or cancel).
  int transient_only = 0;
  /// The dialog is up for the options page alone; its OK or Cancel closes it.
  int options_alone = 0;
};

}  // namespace state
