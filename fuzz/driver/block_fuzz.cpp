// Packed-reply parsing on arbitrary bytes: the in-memory parser and the session readers
// over a session whose input is the fuzz data. Neither may read or write out of bounds,
// and the whole blocks taken from what a session has read ahead must come out exactly
// as the reads piece by piece do: bytes consumed, data stored, results and the
// attributes left behind.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/clock.h"
#include "driver/blocks.h"
#include "driver/codes.h"
#include "driver/link.h"

namespace {

// A session fed from memory, with VISA's read rules: a read ends at the count, at a line
// feed when termination is on, or times out with what there was. The first `held`
// bytes are the session's read-ahead; a read past them brings up to `fill` more, as a
// fill of a real session does. Without a read-ahead to show it reads piece by piece.
class FuzzLink final : public driver::Link {
 public:
  FuzzLink(const std::uint8_t* data, std::size_t size, ViUInt16 intf, bool show_read_ahead, std::size_t held,
           std::size_t fill)
      : data_(data), left_(size), intf_(intf), show_(show_read_ahead), held_(std::min(held, size)),
        fill_(fill) {}

  ViStatus GetAttribute(ViAttr attr, void* value) override {
    switch (attr) {
      case VI_ATTR_INTF_TYPE: *static_cast<ViUInt16*>(value) = intf_; return VI_SUCCESS;
      case VI_ATTR_TMO_VALUE: *static_cast<ViUInt32*>(value) = timeout_; return VI_SUCCESS;
      case VI_ATTR_ASRL_AVAIL_NUM: *static_cast<ViUInt32*>(value) = static_cast<ViUInt32>(left_); return VI_SUCCESS;
      default: return VI_ERROR_NSUP_ATTR;
    }
  }
  ViStatus SetAttribute(ViAttr attr, ViAttrState value) override {
    // Nothing more ever arrives, so a drain's full time-out only costs runs: keep it short.
    if (attr == VI_ATTR_TMO_VALUE) {
      set_timeout_ = static_cast<ViUInt32>(value);
      timeout_ = std::min<ViUInt32>(set_timeout_, 5);
    }
    if (attr == VI_ATTR_TERMCHAR_EN) term_ = value != 0;
    if (attr == VI_ATTR_ASRL_END_IN) end_in_ = static_cast<ViUInt16>(value);
    return VI_SUCCESS;
  }
  ViStatus Read(ViByte* buf, ViUInt32 count, ViUInt32* got) override {
    std::size_t n = std::min<std::size_t>(count, left_);
    if (term_) {
      const void* lf = std::memchr(data_, '\n', n);
      if (lf != nullptr) n = static_cast<std::size_t>(static_cast<const std::uint8_t*>(lf) - data_) + 1;
    }
    std::memcpy(buf, data_, n);
    const bool past = n > held_;
    Take(n);
    if (past) held_ = std::min(fill_, left_);
    *got = static_cast<ViUInt32>(n);
    if (n == count) return VI_SUCCESS_MAX_CNT;
    if (n > 0 && buf[n - 1] == '\n' && term_) return VI_SUCCESS_TERM_CHAR;
    return VI_ERROR_TMO;
  }
  ViStatus BufRead(ViByte* buf, ViUInt32 count, ViUInt32* got) override { return Read(buf, count, got); }
  ViStatus Write(const ViByte*, ViUInt32 count, ViUInt32* put) override {
    *put = count;
    return VI_SUCCESS;
  }
  ViStatus ReadSTB(ViUInt16* stb) override {
    *stb = left_ > 0 ? 0x10 : 0;
    return VI_SUCCESS;
  }
  ViStatus Flush(ViUInt16) override { return VI_SUCCESS; }
  ViStatus ParseReadAhead(visa::ReadAheadParser parse, void* context) override {
    if (!show_) return VI_ERROR_NSUP_OPER;
    visa::ReadRules rules;
    rules.termchar_en = term_;
    rules.termchar_is_end = end_in_ == VI_ASRL_END_TERMCHAR;
    rules.last_bit_is_end = end_in_ == VI_ASRL_END_LAST_BIT;
    const visa::ReadAhead bytes{data_, held_, held_, &rules,
                                intf_ == VI_INTF_GPIB ? visa::Interface::Gpib : visa::Interface::Serial, set_timeout_};
    const std::size_t taken = parse(context, bytes);
    if (taken > held_) __builtin_trap();
    Take(taken);
    return VI_SUCCESS;
  }

  std::size_t left() const { return left_; }
  std::size_t held() const { return held_; }
  bool same_settings(const FuzzLink& o) const {
    return term_ == o.term_ && end_in_ == o.end_in_ && set_timeout_ == o.set_timeout_;
  }

 private:
  void Take(std::size_t n) {
    data_ += n;
    left_ -= n;
    held_ -= std::min(held_, n);
  }

  const std::uint8_t* data_;
  std::size_t left_;
  ViUInt16 intf_;
  bool show_;
  std::size_t held_;
  std::size_t fill_;
  ViUInt32 timeout_ = 2000;
  ViUInt32 set_timeout_ = 2000;  // as set; the read-ahead shows it, the reads use timeout_
  bool term_ = true;
  ViUInt16 end_in_ = VI_ASRL_END_TERMCHAR;
};

using Reader = ViStatus (*)(driver::Link&, base::Clock&, ViInt32, ViByte*, ViInt32*);

ViStatus Buffered(driver::Link& link, base::Clock& clock, ViInt32 capacity, ViByte* buf, ViInt32* count) {
  return driver::blocks::BufferedRead(link, clock, capacity, buf, count);
}
constexpr Reader kReaders[] = {driver::blocks::PolledRead, driver::blocks::BlockingRead, Buffered,
                               driver::blocks::PolledRead};

// The in-memory parser on the whole text against whole blocks first and the parser on
// the rest.
void CompareInMemory(const std::vector<ViByte>& text, ViInt32 capacity) {
  const auto size = static_cast<ViInt32>(text.size());
  std::vector<ViByte> once(static_cast<std::size_t>(capacity)), split(once.size());
  ViInt32 count = 0;
  const ViInt32 used = driver::ReadDataFromBuffer(text.data(), size, once.data(), capacity, &count);
  if (count < 0 || count > capacity || used > size) __builtin_trap();

  ViInt32 taken_count = 0;
  const driver::WholeBlocks w =
      driver::TakeWholeBlocks(text.data(), text.size(), split.data(), capacity, &taken_count, false);
  if (w.consumed > text.size() || taken_count < 0 || taken_count > capacity) __builtin_trap();
  ViInt32 rest_count = 0;
  ViInt32 rest_used = static_cast<ViInt32>(w.consumed);
  if (!w.ended) {
    const ViInt32 rest = driver::ReadDataFromBuffer(text.data() + w.consumed, size - rest_used,
                                                    split.data() + taken_count, capacity - taken_count, &rest_count);
    rest_used = rest < 0 ? rest : rest_used + rest;
  }
  if (rest_used != used || taken_count + rest_count != count) __builtin_trap();
  if (!std::equal(once.begin(), once.begin() + count, split.begin())) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  // First bytes: buffer capacity, the bus, the reader and whether replies are waited
  // for, the read-ahead and the fill size; the rest is the input, one or more replies.
  const ViInt32 capacity = data[0] | ((data[1] & 0x0F) << 8);
  const ViUInt16 intf = (data[2] & 1) ? VI_INTF_GPIB : VI_INTF_ASRL;
  const Reader reader = kReaders[(data[2] >> 1) & 3];
  const bool waits = (data[2] & 8) != 0;  // a wait between replies sets its own time-out
  const std::size_t held = data[3] * 4u;
  const std::size_t fill = 1 + data[4] * 4u;
  data += 5;
  size -= 5;

  std::vector<ViByte> text(data, data + size);  // exact size: overreads are caught
  CompareInMemory(text, capacity);

  base::FakeClock piece_clock, whole_clock;
  FuzzLink piecewise(text.data(), text.size(), intf, false, held, fill);
  FuzzLink whole(text.data(), text.size(), intf, true, held, fill);
  std::vector<ViByte> piece_buf(static_cast<std::size_t>(capacity)), whole_buf(piece_buf.size());
  // Several replies in turn: from the second on, a polled read may find a whole reply
  // read ahead and take it without asking how many bytes wait.
  for (int reply = 0; reply < 8; ++reply) {
    if (waits) {
      piecewise.SetAttribute(VI_ATTR_TMO_VALUE, 37);
      whole.SetAttribute(VI_ATTR_TMO_VALUE, 37);
    }
    const std::size_t waiting = piecewise.left();
    const std::size_t read_ahead = whole.held();
    ViInt32 piece_count = 0, whole_count = 0;
    const ViStatus a = reader(piecewise, piece_clock, capacity, piece_buf.data(), &piece_count);
    const ViStatus b = reader(whole, whole_clock, capacity, whole_buf.data(), &whole_count);
    if (piece_count < 0 || piece_count > capacity) __builtin_trap();
    // The one result allowed to differ: a serial polled read counts the bytes waiting,
    // and one served from the read-ahead counts only those.
    const bool counted = a > 0 && b > 0 && reader == driver::blocks::PolledRead && intf == VI_INTF_ASRL;
    if (a != b && !(counted && static_cast<std::size_t>(b) == read_ahead && static_cast<std::size_t>(a) == waiting))
      __builtin_trap();
    if (piece_count != whole_count || piecewise.left() != whole.left() || !piecewise.same_settings(whole))
      __builtin_trap();
    if (!std::equal(piece_buf.begin(), piece_buf.begin() + piece_count, whole_buf.begin())) __builtin_trap();
    if (a < 0 || piecewise.left() == 0) break;
  }
  return 0;
}
