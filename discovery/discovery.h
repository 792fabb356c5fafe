#pragma once
// Finding out which analyzer the program works with: its identity, options, sensors
// and the lists of ranges, filters, couplings and wirings it offers, either from the
// analyzer itself over VISA or from the files a VEDRA keeps on its drive. The start
// page's logger switch and task choice drive it.

#include <cstdint>
#include <string>

#include "shell/ui/ui.h"
#include "state/state.h"

namespace discovery {

// Sizes of the caller's text buffers (terminator included).
inline constexpr std::size_t kIdentitySize = 1024;
inline constexpr std::size_t kSensorTextSize = 2048;
inline constexpr std::size_t kListSize = 4096;
inline constexpr std::size_t kRangeListSize = 2048;

/// Out of a discovery besides `rchan_num`, `model` and the range lists.
struct Discovered {
  std::int32_t options = 0;  // one bit per option; bits 24..27 a VARO8's channel count
  std::string sensors;       // one line per measuring channel
  std::string identity;
  std::string filters, couplings, wiring_a, wiring_b;
};

/// Measuring channels and detectors a discovery explores.
struct ChannelPlan {
  int channels = 1;
  int detectors = 2;
};
/// From the identity reply: `model` 0 VARO1, 1 VARO4, 2 VARO8.
int ModelOfIdentity(const std::string& identity);
ChannelPlan PlanOf(int model, std::int32_t options);

/// A sensor identification reply as it goes into the sensor text: first character
/// dropped, the last two replaced by a line feed.
std::string SensorLine(const std::string& reply);

/// Explores the analyzer: `if_type` 2 reads the VEDRA's files next to the path in
/// `as_param.file_name`, any other value questions the analyzer behind `iface`.
/// Fills `rchan_num`, `as_param.model`, the range lists and `out`. 0 on success, -1
/// after a logger message, the driver's negative status on a direct failure.
int VAROExplore(ui::Ui& ui, state::State& s, const state::Iface& iface, Discovered* out);

/// Splits the identity into maker, model, serial number and the firmware's first six
/// characters, each cut to its field.
state::VaroxIdentity SplitIdentity(const std::string& identity);

inline constexpr const char* kSelectFileTitle = "Select file";
inline constexpr const char* kNewDiscoveryTitle = "New discovery";
inline constexpr const char* kNewDiscoveryText =
    "A new discovery sets the measuring mode back to normal and empties the values to be "
    "logged.\nDiscover the analyzer anew?";
inline constexpr const char* kSelectDriveTitle = "Select VEDRA drive";

int cbVEDRA(ui::Ui&, state::State&, int panel, int control, ui::Event, int, int);
/// "Search again": the direct connection's instrument search once more.
int cbSearchAgain(ui::Ui&, state::State&, int panel, int control, ui::Event, int, int);
/// The task choice's view switch, and a double click's discovery: the direct one with
/// the logger switch off, else a new project's. The existing projects of a drive are
/// listed by the project list's own handler before this is reached.
int cbStartTask(ui::Ui&, state::State&, int panel, int control, ui::Event, int, int);

}  // namespace discovery
