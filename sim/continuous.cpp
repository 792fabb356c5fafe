/*
 * Paces readings by holding the instant of the next one: Start sets it, TakeDue hands out and
 * steps past those already due, and SetPeriod shifts it.
 */
#include "sim/continuous.h"

#include <algorithm>
#include <cmath>

namespace sim {

void ContinuousSchedule::Start(base::Clock::TimePoint now, base::Clock::Duration period) {
  period_ = period;
  next_ = now + period;
  running_ = true;
}

void ContinuousSchedule::SetPeriod(base::Clock::Duration period) {
  // Keeps the previous instant as the base: with next_ at 1500 ms, going from 500 to 200 ms gives
  // 1200 ms.
  if (running_ && period != period_) next_ = next_ - period_ + period;
  period_ = period;
}

std::vector<base::Clock::TimePoint> ContinuousSchedule::TakeDue(base::Clock::TimePoint now) {
  std::vector<base::Clock::TimePoint> due;
  if (!running_ || next_ > now) return due;
  const auto behind = (now - next_) / period_;  // whole periods overdue after next_
  // Moves on by whole periods, so the rhythm is kept: 100 periods behind means 101 due, of which
  // 37 are skipped and 64 returned.
  if (behind >= kMaxCatchUp) next_ += (behind - kMaxCatchUp + 1) * period_;
  while (next_ <= now) {
    due.push_back(next_);
    next_ += period_;
  }
  return due;
}

std::optional<base::Clock::TimePoint> ContinuousSchedule::Next() const {
  if (!running_) return std::nullopt;
  return next_;
}

void ContinuousSchedule::NoteQueryLine(const std::string& line, bool acquisition) {
  if (acquisition) {
    acquisition_ = line;
  } else {
    last_query_ = line;
  }
}

base::Clock::Duration CyclePeriod(double cycle_seconds, double time_scale) {
  const double s = cycle_seconds * (time_scale > 0.0 ? time_scale : 1.0);
  const auto ns = static_cast<std::int64_t>(std::llround(s * 1e9));
  // The floor also keeps the period above zero, which TakeDue needs as it divides by it.
  return base::Clock::Duration(std::max<std::int64_t>(ns, 100000));
}

}  // namespace sim
