#pragma once
// The one place that decides when a read ends: END, termination character, count or
// time-out. Every backend only supplies "read what is there" (ByteSource::Fill); the
// session's InputBuffer keeps read-ahead bytes, so a one-byte read after a large fill
// costs no system call and bytes after a terminator wait for the next read.

#include <cstddef>
#include <cstdint>
#include <deque>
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

/// Read-ahead bytes of a session, each remembering whether it carried END.
class InputBuffer {
 public:
  explicit InputBuffer(std::size_t capacity = 4096) : capacity_(capacity ? capacity : 1) {}

  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  std::size_t capacity() const { return capacity_; }
  void set_capacity(std::size_t n) { capacity_ = n ? n : 1; }
  void Clear() {
    bytes_.clear();
    ends_.clear();
  }

  /// Takes the oldest byte; `end` tells whether END came with it.
  std::uint8_t Pop(bool* end);
  /// Puts a byte taken by Pop back in front.
  void Unpop(std::uint8_t byte, bool end);
  /// One Fill of at most capacity() bytes appended to the buffer.
  Chunk FillFrom(ByteSource& source, TimePoint deadline);

 private:
  std::size_t capacity_;
  std::deque<std::uint8_t> bytes_;
  std::deque<bool> ends_;
  std::vector<std::uint8_t> scratch_;
};

struct ReadResult {
  ViStatus status = VI_SUCCESS;  // VI_SUCCESS (END), VI_SUCCESS_TERM_CHAR, VI_SUCCESS_MAX_CNT or an error
  std::size_t count = 0;         // bytes stored, also on time-out or error
};

/// Reads up to `count` bytes into `out` under `rules`, from the buffer first, then from
/// `source`, giving up at `deadline` (kNoDeadline waits for ever).
ReadResult ReadWithRules(InputBuffer& buffer, ByteSource& source, const ReadRules& rules,
                         std::uint8_t* out, std::size_t count, TimePoint deadline);

/// The deadline of an operation started now with a VISA time-out in milliseconds.
TimePoint DeadlineAfter(const base::Clock& clock, ViUInt32 timeout_ms);

}  // namespace visa
