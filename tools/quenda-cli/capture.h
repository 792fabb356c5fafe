#pragma once
// quenda-cli capture: one capture and its retrieval into a samples file, played as an
// operator plays it on the desktop: the configuration loaded, step operation and the
// sampling-values mode switched on where the file has them off, connect, start (the
// capture), the retrieval dialog confirmed with the configuration's windows, and the
// stop. The samples file goes where the log-file chooser is answered.

#include <iosfwd>
#include <string>

#include "tools/quenda-cli/program.h"
#include "tools/quenda-cli/stop_signals.h"

namespace cli {

struct CaptureOptions {
  std::string config;   // the configuration file
  AnalyzerChoice analyzer;
  std::string out;      // the samples file (absolute)
};

/// Plays the capture on a program that has not started yet; the capture's message and
/// the channel frequencies go to `report`. kDone, or kFailed once the program told of
/// a failure. A stop request during a transient search interrupts it (kFailed: no
/// samples were taken).
int Capture(Program& p, const CaptureOptions& o, StopRequest& stop, std::ostream& report);

}  // namespace cli
