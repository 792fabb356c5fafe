#pragma once
// The text of a logged or sampled value, the same in the data tables, the log file, the
// samples file and the spectrum table (a file makes its decimal point a comma itself).

namespace config {

/// Room FormatValue needs.
inline constexpr int kValueTextSize = 32;

/// A value as "%.6e" with at least two exponent digits, in the "C" form whatever the
/// locale. Writes no terminator; returns the length.
int FormatValue(double v, char* out);

}  // namespace config
