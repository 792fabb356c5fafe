#pragma once
// How the VEDRA names its files on the drive, and which names it is willing to follow.
// Every name it builds is a plain file name inside the drive directory.

#include <optional>
#include <string>
#include <string_view>

namespace sim {

/// The home directory the settings script names the active project under.
inline constexpr std::string_view kVedraHome = "/home/operator/";

/// A name that stays inside the drive directory: not empty, no path separator, no
/// drive mark, no "..", no control character, not overly long.
bool PlainDriveName(std::string_view name);

/// The active project of a "logconf.cfg" text: its third line after kVedraHome. Nothing
/// when the third line is incomplete (still being copied), has another prefix, or names
/// something that is not a plain drive name.
std::optional<std::string> ActiveProjectName(std::string_view logconf);

/// The third line of a settings script without its line feed; nothing while the script
/// has no complete third line.
std::optional<std::string_view> ThirdLine(std::string_view logconf);

/// "P_n": recording n of project P.
std::string RecordingName(std::string_view project, int n);
/// "Pcounter.bin": the number of project P's recording in progress.
std::string CounterName(std::string_view project);
/// "R_0.pqr": the first data file of recording R.
std::string FirstDataName(std::string_view recording);
/// The acknowledgement of a stop request made in file `name`: its last four characters
/// replaced by ".stp".
std::string AcknowledgementName(std::string_view name);

}  // namespace sim
