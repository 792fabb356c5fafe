#pragma once
// Numbers given on a command line.

#include <string>

namespace cli {

/// A whole decimal number within [lo, hi]; false otherwise.
bool ParseInt(const std::string& text, int lo, int hi, int* out);
/// A whole decimal real (finite, "C" form); false otherwise.
bool ParseReal(const std::string& text, double* out);

}  // namespace cli
