#pragma once
// The one place that decides when a read ends: END, termination character, count or
// time-out. Every backend only supplies "read what is there" (ByteSource::Fill); the
// session's InputBuffer keeps read-ahead bytes, so a one-byte read after a large fill
// costs no system call and bytes after a terminator wait for the next read. A large
// read with nothing to look for in the bytes goes from the source straight into the
// caller's buffer.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/clock.h"
#include "visa/visa.h"

namespace visa {

using TimePoint = base::Clock::TimePoint;
constexpr TimePoint kNoDeadline = TimePoint::max();

struct Chunk {
  ViStatus status = VI_SUCCESS;  // VI_ERROR_TMO when nothing came by the deadline
  std::size_t count = 0;
  bool end = false;              // the last byte of the chunk carried END
};

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  /// Waits until at least one byte is there or `deadline` has passed, then stores what
  /// is there, at most `max` bytes. A past deadline still takes what is already waiting.
  virtual Chunk Fill(std::uint8_t* buf, std::size_t max, TimePoint deadline) = 0;
};

struct ReadRules {
  bool termchar_en = false;
  std::uint8_t termchar = '\n';
  bool termchar_is_end = false;  // serial END_IN termination character
  bool last_bit_is_end = false;  // serial END_IN last bit
  bool suppress_end = false;     // END indicators do not end the read
};

/// Copies `n` bytes, sizeof(Word) <= n <= 2 * sizeof(Word), as two overlapping words.
template <class Word>
[[gnu::always_inline]] inline void CopyOverlapping(std::uint8_t* out, const std::uint8_t* in, std::size_t n) {
  Word first;
  Word last;
  std::memcpy(&first, in, sizeof first);
  std::memcpy(&last, in + n - sizeof last, sizeof last);
  std::memcpy(out, &first, sizeof first);
  std::memcpy(out + n - sizeof last, &last, sizeof last);
}

/// Copies a few bytes without a call, as the driver's header reads need; longer runs
/// go to memcpy.
[[gnu::always_inline]] inline void CopyBytes(std::uint8_t* out, const std::uint8_t* in, std::size_t n) {
  if (n == 1)  // first: most header reads are one byte
    *out = *in;
  else if (n > 16)
    std::memcpy(out, in, n);
  else if (n >= 8)
    CopyOverlapping<std::uint64_t>(out, in, n);
  else if (n >= 4)
    CopyOverlapping<std::uint32_t>(out, in, n);
  else if (n >= 2)
    CopyOverlapping<std::uint16_t>(out, in, n);
}

/// Read-ahead bytes of a session in one contiguous block, with the positions of the
/// bytes that carried END. Consumed bytes stay in front until a fill needs their room.
class InputBuffer {
 public:
  static constexpr std::size_t kNoEnd = static_cast<std::size_t>(-1);

  explicit InputBuffer(std::size_t capacity = 4096) : capacity_(capacity ? capacity : 1) {}

  std::size_t size() const { return tail_ - head_; }
  bool empty() const { return tail_ == head_; }
  std::size_t capacity() const { return capacity_; }
  void set_capacity(std::size_t n);
  void Clear();

  /// The unread bytes, size() of them.
  const std::uint8_t* data() const { return bytes_.data() + head_; }
  /// Offset from data() of the first byte that carried END, or kNoEnd.
  std::size_t NextEnd() const { return first_end_ < ends_.size() ? ends_[first_end_] - head_ : kNoEnd; }
  /// Drops the first `n` unread bytes (n <= size()) and their END marks.
  void Consume(std::size_t n) {
    head_ += n;
    if (!ends_.empty()) DropPassedEnds();
  }
  /// Which unread bytes a read may take as a plain copy: none, those before the next
  /// END mark, or all. The session sets it from its read rules.
  enum class Plain { None, UpToEnd, All };
  void set_plain(Plain plain) {
    plain_ = plain;
    UpdatePlainLimit();
  }
  /// The whole read of `count` bytes as a plain copy, when the bytes are there and the
  /// rules let none of them end the read early; false leaves the buffer as it was.
  /// Inline: the driver's header reads come here, one byte at a time.
  [[gnu::always_inline]] bool ServePlain(std::uint8_t* out, std::size_t count) {
    const std::size_t head = head_;
    if (head + count > plain_limit_) return false;
    head_ = head + count;  // before the copy, whose stores may alias the buffer's fields
    CopyBytes(out, bytes_.data() + head, count);
    return true;
  }
  /// Puts a byte just consumed back in front.
  void Unpop(std::uint8_t byte, bool end);
  /// One Fill of at most capacity() - size() bytes appended to the buffer.
  Chunk FillFrom(ByteSource& source, TimePoint deadline);

 private:
  void Compact();
  void DropPassedEnds();
  void UpdatePlainLimit() {
    plain_limit_ = plain_ == Plain::None                                   ? 0
                   : plain_ == Plain::UpToEnd && first_end_ < ends_.size() ? ends_[first_end_]
                                                                           : tail_;
  }

  std::size_t capacity_;
  std::vector<std::uint8_t> bytes_;
  std::size_t head_ = 0;  // first unread byte
  std::size_t tail_ = 0;  // one past the last byte
  // Absolute indices into bytes_, ascending; at most one per fill, so few.
  std::vector<std::size_t> ends_;
  std::size_t first_end_ = 0;  // ends_ before this are consumed
  Plain plain_ = Plain::None;
  // Absolute index: bytes from head_ up to here may go out as a plain copy.
  std::size_t plain_limit_ = 0;
};

struct ReadResult {
  ViStatus status = VI_SUCCESS;  // VI_SUCCESS (END), VI_SUCCESS_TERM_CHAR, VI_SUCCESS_MAX_CNT or an error
  std::size_t count = 0;         // bytes stored, also on time-out or error
};

/// The deadline of an operation started now with a VISA time-out in milliseconds.
TimePoint DeadlineAfter(const base::Clock& clock, ViUInt32 timeout_ms);
/// Whole milliseconds until `deadline`, rounded up so a wait never ends early; 0 once
/// it has passed, -1 for kNoDeadline.
long long MillisecondsLeft(const base::Clock& clock, TimePoint deadline);

/// A read's deadline, fixed or taken from a time-out on the first wait: a read the
/// buffer serves costs no clock reading.
class ReadDeadline {
 public:
  ReadDeadline(TimePoint at) : at_(at), known_(true) {}  // implicit: a fixed deadline passes as it is
  ReadDeadline(const base::Clock& clock, ViUInt32 timeout_ms) : clock_(&clock), timeout_ms_(timeout_ms) {}
  TimePoint Get() {
    if (!known_) {
      at_ = DeadlineAfter(*clock_, timeout_ms_);
      known_ = true;
    }
    return at_;
  }

 private:
  const base::Clock* clock_ = nullptr;
  ViUInt32 timeout_ms_ = 0;
  TimePoint at_{};
  bool known_ = false;
};

/// What can end a read, worked out from the rules once rather than on every read.
struct ReadPlan {
  ReadPlan() = default;
  explicit ReadPlan(const ReadRules& r)
      : rules(r),
        end_counts(!r.suppress_end),
        termchar_stops(r.termchar_en || (!r.suppress_end && r.termchar_is_end)),
        high_bit_stops(!r.suppress_end && r.last_bit_is_end) {}
  ReadRules rules;
  bool end_counts = true;       // END marks end the read
  bool termchar_stops = false;  // the termination character ends the read, as data or as END
  bool high_bit_stops = false;  // a byte with its high bit set ends the read
  /// No byte value can end the read, so large reads may bypass the buffer.
  bool blind() const { return !termchar_stops && !high_bit_stops; }
  /// The buffered bytes a read under this plan may take as a plain copy.
  InputBuffer::Plain plain() const {
    if (!blind()) return InputBuffer::Plain::None;
    return end_counts ? InputBuffer::Plain::UpToEnd : InputBuffer::Plain::All;
  }
};

/// Reads up to `count` bytes into `out` under `plan`, from the buffer first, then from
/// `source`, giving up at `deadline` (kNoDeadline waits for ever).
ReadResult ReadWithPlan(InputBuffer& buffer, ByteSource& source, const ReadPlan& plan, std::uint8_t* out,
                        std::size_t count, ReadDeadline deadline);

/// ReadWithPlan for rules given as they are.
inline ReadResult ReadWithRules(InputBuffer& buffer, ByteSource& source, const ReadRules& rules,
                                std::uint8_t* out, std::size_t count, ReadDeadline deadline) {
  return ReadWithPlan(buffer, source, ReadPlan(rules), out, count, deadline);
}

}  // namespace visa
