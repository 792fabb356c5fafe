#include "visa/read_rules.h"

#include <chrono>

namespace visa {

std::uint8_t InputBuffer::Pop(bool* end) {
  const std::uint8_t b = bytes_.front();
  *end = ends_.front();
  bytes_.pop_front();
  ends_.pop_front();
  return b;
}

void InputBuffer::Unpop(std::uint8_t byte, bool end) {
  bytes_.push_front(byte);
  ends_.push_front(end);
}

Chunk InputBuffer::FillFrom(ByteSource& source, TimePoint deadline) {
  const std::size_t room = capacity_ > bytes_.size() ? capacity_ - bytes_.size() : 0;
  if (room == 0) return Chunk{};
  scratch_.resize(room);
  const Chunk c = source.Fill(scratch_.data(), room, deadline);
  for (std::size_t i = 0; i < c.count; ++i) {
    bytes_.push_back(scratch_[i]);
    ends_.push_back(c.end && i + 1 == c.count);
  }
  return c;
}

ReadResult ReadWithRules(InputBuffer& buffer, ByteSource& source, const ReadRules& rules,
                         std::uint8_t* out, std::size_t count, TimePoint deadline) {
  ReadResult r;
  for (;;) {
    while (r.count < count && !buffer.empty()) {
      bool end = false;
      const std::uint8_t b = buffer.Pop(&end);
      out[r.count++] = b;
      end = end || (rules.termchar_is_end && b == rules.termchar) || (rules.last_bit_is_end && (b & 0x80));
      if (end && !rules.suppress_end) {
        r.status = VI_SUCCESS;
        return r;
      }
      if (rules.termchar_en && b == rules.termchar) {
        r.status = VI_SUCCESS_TERM_CHAR;
        return r;
      }
    }
    if (r.count == count) {
      r.status = VI_SUCCESS_MAX_CNT;
      return r;
    }
    const Chunk c = buffer.FillFrom(source, deadline);
    // Bytes that came with an error are delivered first; the source reports the error
    // again on the next fill.
    if (c.count == 0 && c.status < 0) {
      r.status = c.status;
      return r;
    }
    if (c.count == 0 && c.end && !rules.suppress_end) {  // END on an empty transfer
      r.status = VI_SUCCESS;
      return r;
    }
  }
}

TimePoint DeadlineAfter(const base::Clock& clock, ViUInt32 timeout_ms) {
  if (timeout_ms == VI_TMO_INFINITE) return kNoDeadline;
  return clock.Now() + std::chrono::milliseconds(timeout_ms);
}

}  // namespace visa
