#pragma once
// What a failed analyzer call means, in the operator's words: the second line of the
// messages whose first line is the system's fixed text.

#include <string>

#include "visa/visa.h"

namespace measure {

/// "What happened: what to do." for a VISA status; `otherwise` for any other status
/// (the driver's own codes), where the caller knows what failed.
std::string StatusWords(ViStatus status, const std::string& otherwise);

/// `what` happened, and the link is what to check.
std::string CheckLinkAfter(const std::string& what);

/// Why a reading failed with `status` (a VISA status or a block reader's code), in
/// plain words with what to check: the line under "No return data / Error X". `waited`
/// is how long the reader waited, in seconds; `link` the status of a fresh look at the
/// link after a failed check (VI_SUCCESS when it answered).
std::string ReplyCause(ViStatus status, double waited, ViStatus link);

/// `first` (the fixed text) and, on a line of its own, StatusWords; StatusWords alone
/// where the fixed text is empty.
std::string WithReason(const std::string& first, ViStatus status, const std::string& otherwise);

}  // namespace measure
