/*
 * Checks the fake clock that lets tests pass time without waiting, and that the system clock does
 * not run backwards.
 */
#include "base/clock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(FakeClock, SleepingMovesTimeAndCountsTheWait) {
  base::FakeClock clock;
  const auto t0 = clock.Now();
  clock.SleepFor(2s);
  clock.SleepUntil(t0 + 1s);  // already past: no wait, no change
  EXPECT_EQ(clock.Now() - t0, 2s);
  EXPECT_EQ(clock.Slept(), 2s);
  // Advance moves the time but is not a wait, so Slept stays at 2 s while the elapsed time becomes
  // 2.5 s.
  clock.Advance(500ms);
  EXPECT_EQ(clock.Slept(), 2s);
  EXPECT_DOUBLE_EQ(clock.SecondsSinceStart(), 2.5);
}

TEST(FakeClock, WallTimeFollowsMonotonicTime) {
  base::FakeClock clock;
  const auto w0 = clock.WallNow();
  clock.Advance(90s);
  EXPECT_EQ(clock.WallNow() - w0, 90s);
  const auto later = w0 + std::chrono::hours(24);
  clock.SetWall(later);
  EXPECT_EQ(clock.WallNow(), later);
  clock.Advance(1s);
  EXPECT_EQ(clock.WallNow(), later + 1s);
}

TEST(FakeClock, ConcurrentSleepersNeverMoveTimeBackwards) {
  base::FakeClock clock;
  std::vector<std::thread> threads;
  for (int i = 1; i <= 4; ++i)
    threads.emplace_back([&clock, i] {
      // Thread i asks for up to i * 99 ms. The latest target, 4 * 99 = 396 ms, must be the final
      // time in whatever order the threads run, as targets already past change nothing.
      for (int k = 0; k < 100; ++k) clock.SleepUntil(base::Clock::TimePoint{i * k * 1ms});
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(clock.Now(), base::Clock::TimePoint{4 * 99 * 1ms});
}

TEST(SystemClock, IsMonotonic) {
  auto& clock = base::SystemClockInstance();
  const auto a = clock.Now();
  // Two quick readings may be equal, hence the comparison below allows it.
  const auto b = clock.Now();
  EXPECT_LE(a, b);
}

}  // namespace
