#pragma once
// The command that hands the custom formula to the analyzer: sent at session start and
// carried in a logger project for the VEDRA to send.

#include <string>

namespace config {

/// FORM "formula" with its line feed; the formula's final line break becomes the closing
/// quote (a formula without one keeps its last character). FORM "" without a formula.
std::string FormulaCommand(const std::string& formula);

}  // namespace config
