#include "visa/read_rules.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace visa {

// Held bytes stay even when they exceed the new size; FillFrom then adds nothing until enough are
// read.
void InputBuffer::set_capacity(std::size_t n) { capacity_ = n ? n : 1; }

void InputBuffer::Clear() {
  head_ = tail_ = 0;
  ends_.clear();
  first_end_ = 0;
  UpdatePlainLimit();
}

void InputBuffer::DropPassedEnds() {
  while (first_end_ < ends_.size() && ends_[first_end_] < head_) ++first_end_;
  if (first_end_ == ends_.size()) {
    ends_.clear();
    first_end_ = 0;
  }
  UpdatePlainLimit();
}

void InputBuffer::Unpop(std::uint8_t byte, bool end) {
  if (head_ == 0) {
    // Only after a Clear or a fill in between; not the hot path.
    bytes_.insert(bytes_.begin(), byte);
    ++tail_;
    for (std::size_t& e : ends_) ++e;
  } else {
    bytes_[--head_] = byte;
  }
  if (end) {
    // A consumed mark in front may be reused: it lies before the new head.
    if (first_end_ > 0)
      ends_[--first_end_] = head_;
    else
      ends_.insert(ends_.begin(), head_);
  }
  UpdatePlainLimit();
}

void InputBuffer::Compact() {
  const std::size_t held = size();
  if (head_ > 0 && held > 0) std::memmove(bytes_.data(), bytes_.data() + head_, held);
  ends_.erase(ends_.begin(), ends_.begin() + static_cast<std::ptrdiff_t>(first_end_));
  // Needs the old head_, so it comes before the reset: with head_ 100, a mark at 149 becomes 49.
  for (std::size_t& e : ends_) e -= head_;
  first_end_ = 0;
  head_ = 0;
  tail_ = held;
}

Chunk InputBuffer::FillFrom(ByteSource& source, TimePoint deadline) {
  const std::size_t held = size();
  if (held >= capacity_) return Chunk{};
  const std::size_t room = capacity_ - held;
  if (held == 0) Clear();  // an empty buffer starts over for free
  if (bytes_.size() - tail_ < room) {
    Compact();
    if (bytes_.size() < tail_ + room) bytes_.resize(tail_ + room);
  }
  const Chunk c = source.Fill(bytes_.data() + tail_, room, deadline);
  tail_ += c.count;
  if (c.end && c.count > 0) ends_.push_back(tail_ - 1);
  UpdatePlainLimit();
  return c;
}

namespace {

// One serving of a read from the buffer, `r` holding what earlier servings stored.
// True when the read is over (r.status set): the buffer held the count, an END mark or
// a byte that ends it.
bool ServeFromBuffer(InputBuffer& buffer, const ReadPlan& plan, std::uint8_t* out, std::size_t count,
                     ReadResult& r) {
  if (r.count < count && !buffer.empty()) {
    const std::uint8_t* p = buffer.data();
    std::size_t n = std::min(count - r.count, buffer.size());
    const std::size_t marked = plan.end_counts ? buffer.NextEnd() : InputBuffer::kNoEnd;
    if (marked < n) n = marked + 1;
    const ReadRules& rules = plan.rules;
    if (plan.termchar_stops) {
      if (const void* t = std::memchr(p, rules.termchar, n))
        n = static_cast<std::size_t>(static_cast<const std::uint8_t*>(t) - p) + 1;
    }
    if (plan.high_bit_stops) {
      for (std::size_t i = 0; i < n; ++i) {
        if (p[i] & 0x80) {
          n = i + 1;
          break;
        }
      }
    }
    CopyBytes(out + r.count, p, n);
    r.count += n;
    const std::uint8_t b = p[n - 1];
    buffer.Consume(n);
    const bool end = plan.end_counts && (marked == n - 1 || (rules.termchar_is_end && b == rules.termchar) ||
                                         (rules.last_bit_is_end && (b & 0x80)));
    if (end) {
      r.status = VI_SUCCESS;
      return true;
    }
    if (rules.termchar_en && b == rules.termchar) {
      r.status = VI_SUCCESS_TERM_CHAR;
      return true;
    }
    if (r.count < count) return false;  // the buffer ran dry first
  }
  if (r.count == count) {
    r.status = VI_SUCCESS_MAX_CNT;
    return true;
  }
  return false;
}

}  // namespace

ReadResult ReadWithPlan(InputBuffer& buffer, ByteSource& source, const ReadPlan& plan, std::uint8_t* out,
                        std::size_t count, ReadDeadline deadline) {
  ReadResult r;
  for (;;) {
    if (ServeFromBuffer(buffer, plan, out, count, r)) return r;
    const std::size_t want = count - r.count;
    Chunk c;
    if (plan.blind() && want >= buffer.capacity()) {
      c = source.Fill(out + r.count, want, deadline.Get());
      r.count += c.count;
      if (c.count > 0 && c.end && plan.end_counts) {
        r.status = VI_SUCCESS;
        return r;
      }
    } else {
      c = buffer.FillFrom(source, deadline.Get());
    }
    // Bytes that came with an error are delivered first; the source reports the error
    // again on the next fill.
    if (c.count == 0 && c.status < 0) {
      r.status = c.status;
      return r;
    }
    if (c.count == 0 && c.end && plan.end_counts) {  // END on an empty transfer
      r.status = VI_SUCCESS;
      return r;
    }
  }
}

TimePoint DeadlineAfter(const base::Clock& clock, ViUInt32 timeout_ms) {
  if (timeout_ms == VI_TMO_INFINITE) return kNoDeadline;
  return clock.Now() + std::chrono::milliseconds(timeout_ms);
}

long long MillisecondsLeft(const base::Clock& clock, TimePoint deadline) {
  if (deadline == kNoDeadline) return -1;
  // With 0.4 ms left this gives 1, not 0.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock.Now()).count();
  return std::max<long long>(left, 0);
}

}  // namespace visa
