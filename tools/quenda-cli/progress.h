#pragma once
// The progress line of a run on a terminal: rows logged, their rate, the time since the
// start and the time left to the run's limit. The rows are counted in the log files
// the program writes, following it from file to file.

#include <cstdint>
#include <string>

#include "base/clock.h"
#include "state/state.h"

namespace cli {

/// Counts the data rows of a run's log files, one file after the other.
class RowCounter {
 public:
  /// `header` 1 when each file starts with a header line.
  explicit RowCounter(int header) : header_(header) {}
  /// Counts what was added to `path`; a new path finishes the previous file first.
  void Follow(const std::string& path);
  std::int64_t rows() const { return rows_; }

 private:
  void Read();

  int header_ = 0;
  std::string path_;
  std::int64_t offset_ = 0;
  std::int64_t lines_ = 0;  // lines of the current file counted so far
  std::int64_t rows_ = 0;   // rows of the files before it, and of this one
  std::int64_t before_ = 0; // rows of the files before the current one
};

/// Seconds as "hh:mm:ss" (hours may pass 99).
std::string ClockText(std::int64_t seconds);

/// Seconds left of the run's limit from `now` (its start was `start`), or -1 when the
/// run has none.
std::int64_t SecondsLeft(const state::AsParam& a, base::Clock::TimePoint start,
                         base::Clock::TimePoint now, base::Clock::WallTime wall_now);

/// A progress line drawn on standard error without its line end is ended, so that a
/// message written after it starts on a line of its own.
void EndPendingLine();
/// Whether such a line stands on standard error now.
void SetLinePending(bool pending);

/// One progress line, without its line end.
std::string ProgressText(std::int64_t rows, std::int64_t elapsed_s, std::int64_t left_s);

}  // namespace cli
