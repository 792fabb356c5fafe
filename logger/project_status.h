#pragma once
// What a VEDRA drive says about its projects: the status word at the start of each
// project (".tml") and recording (".hdr") file, and the active project named by the
// third line of "logconf.cfg".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "logger/drive.h"

namespace logger {

inline constexpr std::int32_t kStatusIdle = 0;     // new project, or a stop request
inline constexpr std::int32_t kStatusRunning = 1;  // set by the VEDRA
inline constexpr std::int32_t kStatusStale = 3;    // running mark taken off a project not active

inline constexpr const char* kLogconfName = "logconf.cfg";

/// A recording header ("R.hdr") rather than a project file.
bool IsRecording(std::string_view name);
/// The project or recording a file belongs to: its name without ".tml" or ".hdr".
std::string StemOf(std::string_view name);

/// The project "logconf.cfg" names active (its third line after the home directory);
/// nothing without the file, or when the name is not a plain drive name.
std::optional<std::string> ActiveProject(const Drive& drive);

/// 1 when `name` is the project, or the recording, the VEDRA is working on; else 0.
int CheckRunningStatus(const Drive& drive, std::string_view name);

/// The status word's text in the project list.
const char* StatusText(std::optional<std::int32_t> status, bool recording);

}  // namespace logger
