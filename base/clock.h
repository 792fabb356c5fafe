#pragma once
// The one source of time for every layer: time-outs, fixed waits, timers, pacing of
// the simulated analyzer and the calendar date of log rows. Tests inject FakeClock so
// that a 2 s wait after a device clear costs nothing and runs are reproducible.

#include <chrono>
#include <mutex>

namespace base {

class Clock {
 public:
  using Duration = std::chrono::nanoseconds;
  using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;
  using WallTime = std::chrono::time_point<std::chrono::system_clock, Duration>;

  virtual ~Clock() = default;

  /// Monotonic time; never goes back.
  virtual TimePoint Now() const = 0;
  /// Blocks the calling thread until Now() >= t (a fake clock jumps there at once).
  virtual void SleepUntil(TimePoint t) = 0;
  /// Calendar time, for dates and times shown or written to files.
  virtual WallTime WallNow() const = 0;

  void SleepFor(Duration d) { SleepUntil(Now() + d); }
  /// Seconds since this clock was made, as the run-time's timer function gives them.
  double SecondsSinceStart() const;

 protected:
  Clock() = default;
  void MarkStart() { start_ = Now(); }

 private:
  TimePoint start_{};
};

/// The machine's clocks.
class SystemClock final : public Clock {
 public:
  SystemClock() { MarkStart(); }
  TimePoint Now() const override;
  void SleepUntil(TimePoint t) override;
  WallTime WallNow() const override;
};

/// A clock that only moves when told or when somebody sleeps on it. Thread-safe.
class FakeClock final : public Clock {
 public:
  /// Starts at monotonic zero and at the given calendar instant (default 2026-01-01 00:00:00 UTC).
  explicit FakeClock(WallTime wall_start = DefaultWallStart());

  TimePoint Now() const override;
  void SleepUntil(TimePoint t) override;
  WallTime WallNow() const override;

  void Advance(Duration d);
  void SetWall(WallTime wall);
  /// Total time that SleepUntil callers asked to wait; lets tests assert fixed waits.
  Duration Slept() const;

  static WallTime DefaultWallStart();

 private:
  mutable std::mutex mutex_;
  Duration now_{0};
  Duration slept_{0};
  WallTime wall_at_zero_;
};

/// The process's system clock, shared by callers that are not given one.
Clock& SystemClockInstance();

}  // namespace base
