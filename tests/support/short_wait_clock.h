#pragma once
// The machine's clock, except that fixed waits of 50 ms or more (the settling time after
// a device clear) pass after 20 ms of real time: a peer on a real link gets a moment,
// the test no seconds.

#include <chrono>
#include <mutex>
#include <thread>

#include "base/clock.h"

namespace test_support {

class ShortWaitClock final : public base::Clock {
 public:
  ShortWaitClock() { MarkStart(); }
  TimePoint Now() const override {
    std::lock_guard lock(mutex_);
    return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now()) + ahead_;
  }
  WallTime WallNow() const override {
    std::lock_guard lock(mutex_);
    return std::chrono::time_point_cast<Duration>(std::chrono::system_clock::now()) + ahead_;
  }
  void SleepUntil(TimePoint t) override {
    Duration d = t - Now();
    if (d <= Duration::zero()) return;
    if (d >= std::chrono::milliseconds(50)) {
      std::lock_guard lock(mutex_);
      ahead_ += d - std::chrono::milliseconds(20);
      d = std::chrono::milliseconds(20);
    }
    std::this_thread::sleep_for(d);
  }

 private:
  mutable std::mutex mutex_;
  Duration ahead_{0};
};

}  // namespace test_support
