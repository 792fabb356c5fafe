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

/// `first` (the fixed text) and, on a line of its own, StatusWords; StatusWords alone
/// where the fixed text is empty.
std::string WithReason(const std::string& first, ViStatus status, const std::string& otherwise);

}  // namespace measure
