/*
 * Real time comes from the standard steady and system clocks; fake time is one mutex-guarded
 * offset from which monotonic and calendar time are both computed, so they move together.
 */
#include "base/clock.h"

#include <thread>

namespace base {

double Clock::SecondsSinceStart() const {
  return std::chrono::duration<double>(Now() - start_).count();
}

Clock::TimePoint SystemClock::Now() const {
  return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now());
}

void SystemClock::SleepUntil(TimePoint t) { std::this_thread::sleep_until(t); }

Clock::WallTime SystemClock::WallNow() const {
  return std::chrono::time_point_cast<Duration>(std::chrono::system_clock::now());
}

// The start is marked here because the base constructor cannot reach this class's Now().
FakeClock::FakeClock(WallTime wall_start) : wall_at_zero_(wall_start) { MarkStart(); }

Clock::WallTime FakeClock::DefaultWallStart() {
  using namespace std::chrono;
  return time_point_cast<Duration>(sys_days{year{2026} / January / 1});
}

Clock::TimePoint FakeClock::Now() const {
  std::lock_guard lock(mutex_);
  return TimePoint{now_};
}

void FakeClock::SleepUntil(TimePoint t) {
  std::lock_guard lock(mutex_);
  const Duration target = t.time_since_epoch();
  // At 5 s, a target of 3 s changes nothing, while 7 s adds 2 s to both counters.
  if (target > now_) {
    slept_ += target - now_;
    now_ = target;
  }
}

Clock::WallTime FakeClock::WallNow() const {
  std::lock_guard lock(mutex_);
  return wall_at_zero_ + now_;
}

void FakeClock::Advance(Duration d) {
  std::lock_guard lock(mutex_);
  // Negative steps are dropped so that Now() never goes back; slept_ stays as it is.
  if (d.count() > 0) now_ += d;
}

void FakeClock::SetWall(WallTime wall) {
  std::lock_guard lock(mutex_);
  // Setting 12:00:00 when now_ is 10 s stores 11:59:50, the calendar time at monotonic zero.
  wall_at_zero_ = wall - now_;
}

Clock::Duration FakeClock::Slept() const {
  std::lock_guard lock(mutex_);
  return slept_;
}

Clock& SystemClockInstance() {
  static SystemClock clock;
  return clock;
}

}  // namespace base
