#pragma once
// Everything a configuration file carries, as one value. A load fills a copy of the
// program's records and the program takes it over only once the whole file was sound.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "state/as_param.h"
#include "state/config_state.h"
#include "state/param_records.h"
#include "state/scope_records.h"
#include "state/session_records.h"

namespace setupfile {

using std::int32_t;

/// The start page's description of the analyzer a file was made for: the lines of the
/// identity box (model, maker, serial number, firmware), of the sensor box (one per
/// measuring channel) and the check marks of the option list.
struct Description {
  std::vector<std::string> identity;
  std::vector<std::string> sensors;
  std::vector<int32_t> options;
};

/// The reserved block no part of the program interprets: it travels as bytes.
inline constexpr std::size_t kLogicSize = state::kLogicSize;

struct SetupRecords {
  state::Iface iface;
  state::AnalogIo io;
  state::AsParam as_param;
  state::MeasParam0 meas_param0;
  state::MeasParamCE meas_paramCE;
  state::MeasParamCEFL meas_paramCE_FL;
  state::MeasParamH100 meas_paramH100;
  std::array<state::ChRange, state::kMaxChannels> ch_range{};
  /// The custom formula as the file stores it and the dialog takes it: its lines, each
  /// followed by a line feed.
  std::string formula;
  int32_t mode = 0;  // the file's second copy of the measuring mode
  int32_t chan_num = 0, ai_number = 0, rchan_num = 0;
  /// Signal-list items; the text carries the plot mark.
  std::vector<state::SignalItem> items;
  /// The main panel's command text (the value-list text), its lines joined.
  std::string command_text;
  state::XTrig xtrig_A, xtrig_B;
  int32_t sample = 0;
  std::array<std::uint8_t, kLogicSize> logic{};
  state::Extended extended;
  state::Wbuf wbuf;
  int32_t trans_mode = 0;
  int32_t len = 0;
  std::array<int32_t, state::kMaxChannels> shunt{};
  int32_t href = 0, href_b = 0;
  state::MeasParamTrans meas_paramTrans;
  Description description;
  std::array<state::CondV8, state::kMaxChannels> condV8{};
  /// The divider of group B that only the older format carries.
  int32_t fdiv_2 = 0;
  // The VARO8's second pair (channels 5 to 8), in the block after the condition records.
  state::MeasParam0 meas_param0_slave;
  state::MeasParamH100 meas_paramH100_slave;
  int32_t href_s = 0, href_s_b = 0;
  std::array<int32_t, state::kMaxChannels> u_shunt{};
  // The clamp choices of channels 1 to 4, after the second pair in the same block.
  std::array<int32_t, state::kClampChannels> clamp_ranges{};
  std::array<float, state::kClampChannels> clamp{};
};

}  // namespace setupfile
