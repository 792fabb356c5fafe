#pragma once
// Replies waiting for the host, each with the instant from which it may be read.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"

namespace sim {

class OutputQueue {
 public:
  /// An analyzer's output buffer is finite; replies beyond it are lost. A reply to an
  /// empty buffer always goes out: a long sample transfer is made as the host reads it.
  static constexpr std::size_t kCapacity = 256 * 1024;

  /// False (and nothing queued) when the reply does not fit.
  bool Push(std::string_view bytes, base::Clock::TimePoint due);
  /// Appends to `out` every byte due by `now`, at most `max` of them.
  void ReadInto(std::string& out, std::size_t max, base::Clock::TimePoint now);
  std::size_t Available(base::Clock::TimePoint now) const;
  /// Due time of the first unread byte.
  std::optional<base::Clock::TimePoint> Next() const;
  std::size_t Pending() const { return bytes_.size() - read_; }
  void Clear();

 private:
  // The replies one after the other in one buffer, so that a steady stream of them
  // reuses its storage instead of allocating per reply.
  struct Mark {
    std::size_t end;  // of the reply in bytes_
    base::Clock::TimePoint due;
  };
  void Compact();

  std::string bytes_;
  std::vector<Mark> marks_;
  std::size_t head_ = 0;  // first mark not wholly read
  std::size_t read_ = 0;  // bytes of bytes_ already read
};

}  // namespace sim
