#pragma once
// The project file ("P.tml") a VEDRA runs a project from: a status word, the parameter
// records as their byte images, then either the signal list's value counts and texts
// or, in the sampling-values mode, the scope records, fourteen channel records and the
// chosen pairs. Integers are 32-bit little-endian; a text is its length, then its bytes.

#include <string>

#include "logger/samples_choice.h"
#include "state/state.h"

namespace logger {

/// The channel records a sampled project carries, whatever the model.
inline constexpr int kProjectChannelRecords = 14;
inline constexpr std::size_t kChannelRecordSize = 1036;

/// "Date", sep, "Time", sep when the date and time columns are on, then each entry's
/// label up to its escape code and sep; the final sep becomes a line feed.
std::string ColumnHeaderLine(const state::AsParam& a, const state::SignalList& signals);

/// The bytes of `chnl` record: used, kind, group, then the description in 1024 bytes.
std::string ChannelRecordImage(const state::ChannelRecord& c);

/// The whole project file for `s` (its `as_param` already carrying the project copies of
/// `number0`, `numbytes` and `hwelle`); `sampled` when the sampling-values mode is on.
std::string ProjectFileImage(const state::State& s, const std::string& command_text,
                             const SampledProject* sampled);

}  // namespace logger
