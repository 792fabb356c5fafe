#pragma once
// Continuous mode: one reading per measuring cycle, paced on the analyzer's clock.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"

namespace sim {

class ContinuousSchedule {
 public:
  /// A host that stops reading must not make the analyzer queue readings for ever:
  /// at most this many overdue cycles are caught up at once, older ones are skipped.
  static constexpr int kMaxCatchUp = 64;

  /// First reading one period after `now`.
  void Start(base::Clock::TimePoint now, base::Clock::Duration period);
  void Stop() { running_ = false; }
  bool running() const { return running_; }
  /// A new cycle time takes effect from the next reading on.
  void SetPeriod(base::Clock::Duration period);

  /// The instants of the readings due by `now`, oldest first; consumed.
  std::vector<base::Clock::TimePoint> TakeDue(base::Clock::TimePoint now);
  std::optional<base::Clock::TimePoint> Next() const;

  /// The line whose queries make each reading; the last "ACTN" line wins over the
  /// last plain query line.
  void NoteQueryLine(const std::string& line, bool acquisition);
  const std::string& line() const { return acquisition_.empty() ? last_query_ : acquisition_; }

 private:
  bool running_ = false;
  base::Clock::TimePoint next_{};
  base::Clock::Duration period_{};
  std::string acquisition_;
  std::string last_query_;
};

/// The cycle in seconds scaled for the clock, never shorter than 100 us.
base::Clock::Duration CyclePeriod(double cycle_seconds, double time_scale);

}  // namespace sim
