#pragma once
// The machine's clock running kSpeed times faster: the program's fixed waits (the
// settling time after a device clear), its time-outs and its bounded drains pass in a
// fraction of their real time, while a simulator in a child process keeps its own
// real-time cycles. Unlike ShortWaitClock, every wait is shortened, not only the long
// ones: a run whose close drains the line for seconds takes milliseconds.

#include <chrono>
#include <thread>

#include "base/clock.h"

namespace test_support {

class FastClock final : public base::Clock {
 public:
  static constexpr int kSpeed = 50;
  FastClock() { MarkStart(); }
  TimePoint Now() const override {
    return std::chrono::time_point_cast<Duration>(real_start_ + (std::chrono::steady_clock::now() - real_start_) * kSpeed);
  }
  WallTime WallNow() const override {
    return std::chrono::time_point_cast<Duration>(std::chrono::system_clock::now()) +
           std::chrono::duration_cast<Duration>(Now() - std::chrono::steady_clock::now());
  }
  void SleepUntil(TimePoint t) override {
    const Duration d = t - Now();
    if (d > Duration::zero()) std::this_thread::sleep_for(d / kSpeed);
  }

 private:
  const std::chrono::steady_clock::time_point real_start_ = std::chrono::steady_clock::now();
};

}  // namespace test_support
