#pragma once

#include <chrono>

#include "base/clock.h"

namespace measure {

/// When replies come faster than kFastGap apart, the reader takes them in batches: on
/// finding nothing waiting it first lets kPause pass, so that one wake-up takes the
/// replies of that pause instead of one each. Each wake-up costs the whole process far
/// more than a reply's own work, and at such rates a row shows at most kPause later.
/// Slower replies (any real measuring cycle) are taken the moment they arrive.
class ReplyGathering {
 public:
  static constexpr std::chrono::microseconds kFastGap{100};
  static constexpr std::chrono::milliseconds kPause{1};

  /// A whole reply was read at `now`.
  void Arrived(base::Clock::TimePoint now) {
    fast_ = seen_ && now - last_ < kFastGap;
    last_ = now;
    seen_ = true;
  }
  /// Whether to pause before waiting for the next reply; a pause that brought nothing
  /// is not repeated.
  bool TakePause() {
    const bool pause = fast_;
    fast_ = false;
    return pause;
  }

 private:
  base::Clock::TimePoint last_{};
  bool seen_ = false;
  bool fast_ = false;
};

}  // namespace measure
