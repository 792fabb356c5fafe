#pragma once
// Our extensions to the C interface: the clock for time-outs and the simulator, where
// aliases come from, and test hooks into the simulated analyzers.

#include <string>
#include <vector>

#include "base/clock.h"
#include "visa/visa.h"

namespace sim {
class Analyzer;
}

namespace visa {

/// Clock for time-outs and the simulated analyzers (default: the system clock). Set it
/// before opening sessions; analyzers made earlier keep the clock they were made with.
void SetClock(base::Clock& clock);
base::Clock& CurrentClock();

/// Use this alias file instead of searching for visa.conf. VI_SUCCESS, or
/// VI_ERROR_RSRC_NFOUND (with a reason for viStatusDesc) when it cannot be read.
ViStatus LoadAliasFile(const std::string& path);
/// Use these alias lines (visa.conf syntax) instead of any file.
void LoadAliasText(const std::string& text);
/// Back to searching visa.conf on every viOpenDefaultRM.
void UseDefaultAliasFile();
/// Lines of the alias file in use that were skipped, each as FILE:LINE: reason; first,
/// why the file is not used at all when it is refused. Looks for visa.conf again first.
std::vector<std::string> AliasErrors();

/// Why a library VISA needs cannot be loaded: the one a "library" line of the alias file
/// in force names, else the system's GPIB library. Empty when both are fine.
std::string MissingLibrary();

/// What a resource name reaches here: its alias target (a device path, "tcp:HOST:PORT",
/// an adapter target), the serial device of the default map, "gpibN" for a board of the
/// GPIB library; empty when nothing (or no valid name).
std::string DeviceBehind(const std::string& resource);

/// Where serial devices are looked for (default "/dev").
void SetDeviceDirectory(const std::string& dir);
/// The default serial map: ASRL1..n are these devices in order (ttyS*, ttyUSB*, ttyACM*).
std::vector<std::string> DefaultSerialDevices();

/// The simulated analyzer behind a resource name ("ASRL5::INSTR") or an alias target
/// ("sim:VARO4"), made if needed; null when there is none.
sim::Analyzer* SimAnalyzer(const std::string& resource_or_target);

/// Closes every session and forgets aliases, simulated analyzers and the clock.
void ResetForTests();

}  // namespace visa
