#include "sim/output_queue.h"

#include <algorithm>

namespace sim {

bool OutputQueue::Push(std::string_view bytes, base::Clock::TimePoint due) {
  if (bytes.empty()) return true;
  if (Pending() > 0 && Pending() + bytes.size() > kCapacity) return false;
  // Replies leave in order: a reply never overtakes an earlier, slower one.
  if (head_ < marks_.size()) due = std::max(due, marks_.back().due);
  bytes_.append(bytes);
  marks_.push_back({bytes_.size(), due});
  return true;
}

void OutputQueue::ReadInto(std::string& out, std::size_t max, base::Clock::TimePoint now) {
  std::size_t taken = 0;
  while (taken < max && head_ < marks_.size() && marks_[head_].due <= now) {
    const std::size_t n = std::min(max - taken, marks_[head_].end - read_);
    out.append(bytes_, read_, n);
    read_ += n;
    taken += n;
    if (read_ == marks_[head_].end) ++head_;
  }
  Compact();
}

void OutputQueue::Compact() {
  if (head_ == marks_.size()) {
    bytes_.clear();
    marks_.clear();
    head_ = read_ = 0;
    return;
  }
  // Moving the unread half down keeps a long reply read piece by piece linear.
  if (read_ < bytes_.size() / 2) return;
  bytes_.erase(0, read_);
  marks_.erase(marks_.begin(), marks_.begin() + static_cast<std::ptrdiff_t>(head_));
  for (Mark& m : marks_) m.end -= read_;
  head_ = read_ = 0;
}

std::size_t OutputQueue::Available(base::Clock::TimePoint now) const {
  std::size_t end = read_;
  for (std::size_t i = head_; i < marks_.size() && marks_[i].due <= now; ++i) end = marks_[i].end;
  return end - read_;
}

std::optional<base::Clock::TimePoint> OutputQueue::Next() const {
  if (head_ == marks_.size()) return std::nullopt;
  return marks_[head_].due;
}

void OutputQueue::Clear() {
  // A long sample transfer's storage is not kept for the short replies after it.
  if (bytes_.capacity() > kCapacity) bytes_ = std::string();
  marks_.clear();
  bytes_.clear();
  head_ = read_ = 0;
}

}  // namespace sim
