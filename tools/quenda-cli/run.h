#pragma once
// quenda-cli run: a configuration file played on the program as an operator plays it
// on the desktop: the analyzer found, the file loaded (which checks it against the
// analyzer and writes "setting.cfg"), connect, an optional notebook line, the run in
// the file's operational mode with every end condition, and the stop.

#include <string>

#include "tools/quenda-cli/program.h"
#include "tools/quenda-cli/stop_signals.h"

namespace cli {

/// Somebody following the run from outside the command (the live view, the publisher).
class RunWatch {
 public:
  virtual ~RunWatch() = default;
  /// The analyzer is connected and the run about to start; kDone or kFailed.
  virtual int Begin(Program& p) = 0;
  /// A few times a second while the run goes on, and once after it ended.
  virtual void Poll(Program& p) = 0;
};

struct RunOptions {
  std::string config;    // the configuration file
  AnalyzerChoice analyzer;
  std::string duration;  // "hh:mm:ss" replacing the file's limit; empty: the file's
  std::string out_dir;   // where the log files go
  std::string note;      // typed into the notebook when not empty
  int steps = 1;         // step operation: readings taken, one per logging interval
  bool progress = false; // a progress line on standard error (a terminal), from the start
  RunWatch* watch = nullptr;  // the live view and the publisher, when asked for
};

/// The duration as the start/stop page writes it, or "" when `text` is no duration
/// of at least one second ("h:mm:ss", minutes and seconds below 60).
std::string NormalDuration(const std::string& text);

/// The log file a run writes in `dir`: the name the configuration gives (its last path
/// part, either separator), or the configuration file's own name with ".txt".
std::string LogPath(const std::string& dir, const std::string& file_name,
                    const std::string& config);

/// `utf8` in the notebook's code page, Windows-1252, as the desktop program types it;
/// false with the reason (the first character it lacks, or bad UTF-8) otherwise.
bool NotebookText(const std::string& utf8, std::string* out, std::string* why);

/// Plays the run on a program that has not started yet. kDone, or kFailed once the
/// program told of a failure; a stop request ends the run through the program's own
/// stop and close and counts as done. Until the analyzer is connected a stop request
/// ends the command at once (kInterrupted): nothing was done yet.
int Run(Program& p, const RunOptions& o, StopRequest& stop);

}  // namespace cli
