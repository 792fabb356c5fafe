#pragma once
// A samples file the program wrote, read back into the retrieval records it was written
// from: the items with their windows and samples, and the sampling frequency the time
// column was written with.

#include <string>

#include "state/scope_records.h"

namespace cli {

struct SamplesFile {
  std::string first_line;   // the capture message
  char separator = ';';
  bool decimal_point = true;  // false: the file writes decimal commas
  /// The scope rate whose times p / rate the time column holds, to the bit.
  float scope_rate = 0;
  state::Retrieval retrieval;  // items (label, channel, window, offset), psamples
};

/// Reads `path` into `*out`; "" when done, else what is wrong with the file. The file
/// needs its header line, which names the items.
std::string ReadSamplesFile(const std::string& path, SamplesFile* out);

}  // namespace cli
