/*
 * Holds replies first in, first out with due times that never decrease, so reading can stop at the
 * first chunk not yet due. While pending_ counts the unread bytes, due or not, offset_ marks how
 * far the front chunk has been read.
 */
#include "sim/output_queue.h"

#include <algorithm>

namespace sim {

bool OutputQueue::Push(std::string bytes, base::Clock::TimePoint due) {
  // No empty chunk is stored, so Next never gives a due time with nothing to read.
  if (bytes.empty()) return true;
  if (pending_ > 0 && pending_ + bytes.size() > kCapacity) return false;
  // Replies leave in order: a reply never overtakes an earlier, slower one.
  if (!chunks_.empty()) due = std::max(due, chunks_.back().due);
  pending_ += bytes.size();
  chunks_.push_back({std::move(bytes), due});
  return true;
}

std::string OutputQueue::Read(std::size_t max, base::Clock::TimePoint now) {
  std::string out;
  while (out.size() < max && !chunks_.empty() && chunks_.front().due <= now) {
    Chunk& c = chunks_.front();
    // With due chunks of 10 and 5 bytes, Read(12) takes 10 and then 2, leaving offset_ at 2 and
    // pending_ at 3.
    const std::size_t n = std::min(max - out.size(), c.bytes.size() - offset_);
    out.append(c.bytes, offset_, n);
    offset_ += n;
    pending_ -= n;
    if (offset_ == c.bytes.size()) {
      chunks_.pop_front();
      offset_ = 0;
    }
  }
  return out;
}

std::size_t OutputQueue::Available(base::Clock::TimePoint now) const {
  std::size_t n = 0;
  bool first = true;
  for (const Chunk& c : chunks_) {
    if (c.due > now) break;
    n += c.bytes.size() - (first ? offset_ : 0);
    first = false;
  }
  return n;
}

std::optional<base::Clock::TimePoint> OutputQueue::Next() const {
  if (chunks_.empty()) return std::nullopt;
  return chunks_.front().due;
}

void OutputQueue::Clear() {
  chunks_.clear();
  offset_ = 0;
  pending_ = 0;
}

}  // namespace sim
