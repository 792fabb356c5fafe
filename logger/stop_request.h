#pragma once
// Asking the VEDRA to stop a project or recording: its status word set to 0, then a
// wait for the acknowledgement that belongs to that file (its name with ".stp"). The
// VEDRA may have hung, so every wait has a time limit and can be cancelled from its
// progress popup; meanwhile the user interface keeps serving events. All pauses go
// through the model's clock.

#include <chrono>
#include <string>
#include <string_view>

#include "logger/drive.h"
#include "shell/ui/ui.h"

namespace logger {

/// How long the VEDRA is given to acknowledge a stop request.
inline constexpr std::chrono::seconds kAckLimit{60};
/// How often the drive is looked at meanwhile.
inline constexpr std::chrono::milliseconds kAckPoll{200};
/// The pause between the request and the first look.
inline constexpr double kRequestPause = 2.0;

inline constexpr const char* kAckTitle = "VEDRA";
inline constexpr const char* kAckProgressTitle = "Stopping a VEDRA project";

enum class StopEnd { Acknowledged, TimedOut, Cancelled, Refused };

/// The acknowledgement file of a stop request made in file `name`.
std::string AcknowledgementOf(std::string_view name);

/// Writes the stop request into `name`, pauses, and waits for its acknowledgement,
/// which it deletes. A time-out or a refused write is reported to the operator with
/// the file's path; a cancel is the operator's own and is not.
StopEnd RequestStop(ui::Ui& ui, const Drive& drive, std::string_view name);

}  // namespace logger
