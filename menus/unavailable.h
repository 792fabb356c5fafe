#pragma once
// The notice for a command this version does not carry.

namespace menus {

inline constexpr const char* kUnavailableTitle = "Warning";
inline constexpr const char* kUnavailableText = "This command is not available in this version.";

}  // namespace menus
