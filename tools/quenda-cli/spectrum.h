#pragma once
// quenda-cli spectrum: the spectrum file of one item of a samples file, computed and
// written by the program's own view: the file read back into the retrieval records,
// the item shown, the spectrum switched on with the periods analysis asked for,
// computed, and the spectrum table exported.

#include <optional>
#include <string>

#include "tools/quenda-cli/program.h"

namespace cli {

struct SpectrumOptions {
  std::string samples;    // the samples file
  std::string item;       // its label, e.g. "u1"
  int periods = 0;        // > 0: whole periods from the first rising zero crossing
  double frequency = 0;   // the item's signal frequency (with periods)
  double from = 0;        // line bounds, Hz (with periods)
  std::optional<double> to;  // unset: half the sampling frequency
  bool natural = false;   // lines at the window's own spacing (with periods)
};

/// The spectrum file's bytes in `*file` (separator and decimal mark those of the
/// samples file). kDone, or kFailed with the program's message or the reader's reason.
int Spectrum(Program& p, const SpectrumOptions& o, std::string* file);

}  // namespace cli
