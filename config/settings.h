#pragma once
// The instrument settings script "setting.cfg": the analyzer commands that configure
// inputs, ranges, mode and group settings, written from the parameter records.

#include <string>

#include "state/as_param.h"
#include "state/config_state.h"

namespace config {

inline constexpr const char* kSettingsFile = "setting.cfg";

/// The log file's name without its directory is shorter than four characters: the
/// script holds its first two lines only.
inline constexpr int kSettingsShortName = -1;
/// The file could not be written completely; no script was left under the name.
inline constexpr int kSettingsWriteFailed = -2;

/// The whole script text (lines end in a line feed). Sets *status to 0, or to
/// kSettingsShortName when the text stops after its second line.
std::string SettingsScript(const state::ConfigState& cfg, const state::AsParam& as_param,
                           int* status);

/// Writes the script to `path` through a temporary file renamed over it, so readers
/// see either a whole script or none. Returns 0, kSettingsShortName (the short file
/// was written), or kSettingsWriteFailed (any stale script at `path` is removed too, so
/// a session cannot replay settings the operator did not confirm).
int WriteSettings(const state::ConfigState& cfg, const state::AsParam& as_param,
                  const std::string& path = kSettingsFile);

/// The transient condition commands of groups A and B (VARO1/VARO4), without line feed.
std::string TransientCommandA(const state::MeasParamTrans& t);
std::string TransientCommandB(const state::MeasParamTrans& t);

/// "C:\data\run1.txt" gives "run1": the name after the last '/' or '\', less its last
/// four characters; empty with *ok false when that name is shorter than four.
std::string LogBaseName(const char* file_name, bool* ok);

}  // namespace config
