#pragma once
// The text of a logged value, the same in the data table and (with its decimal point
// made a comma) in the log file.

namespace config {

/// Room FormatValue needs.
inline constexpr int kValueTextSize = 32;

/// A value as "%.6e" with at least two exponent digits, in the "C" form whatever the
/// locale. Writes no terminator; returns the length.
int FormatValue(double v, char* out);

}  // namespace config
