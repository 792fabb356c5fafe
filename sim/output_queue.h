#pragma once
// Replies waiting for the host, each with the instant from which it may be read.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

#include "base/clock.h"

namespace sim {

class OutputQueue {
 public:
  /// An analyzer's output buffer is finite; replies beyond it are lost. A reply to an
  /// empty buffer always goes out: a long sample transfer is made as the host reads it.
  static constexpr std::size_t kCapacity = 256 * 1024;

  /// False (and nothing queued) when the reply does not fit.
  bool Push(std::string bytes, base::Clock::TimePoint due);
  std::string Read(std::size_t max, base::Clock::TimePoint now);
  std::size_t Available(base::Clock::TimePoint now) const;
  /// Due time of the first unread byte.
  std::optional<base::Clock::TimePoint> Next() const;
  std::size_t Pending() const { return pending_; }
  void Clear();

 private:
  struct Chunk {
    std::string bytes;
    base::Clock::TimePoint due;
  };
  std::deque<Chunk> chunks_;
  std::size_t offset_ = 0;  // bytes of the front chunk already read
  std::size_t pending_ = 0;
};

}  // namespace sim
