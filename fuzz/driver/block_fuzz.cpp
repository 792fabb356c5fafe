// Packed-reply parsing on arbitrary bytes: the in-memory parser and the polled reader
// over a session whose input is the fuzz data. Neither may read or write out of bounds.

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
// feed when termination is on, or times out with what there was.
class FuzzLink final : public driver::Link {
 public:
  FuzzLink(const std::uint8_t* data, std::size_t size, ViUInt16 intf) : data_(data), left_(size), intf_(intf) {}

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
    if (attr == VI_ATTR_TMO_VALUE) timeout_ = std::min<ViUInt32>(static_cast<ViUInt32>(value), 5);
    if (attr == VI_ATTR_TERMCHAR_EN) term_ = value != 0;
    return VI_SUCCESS;
  }
  ViStatus Read(ViByte* buf, ViUInt32 count, ViUInt32* got) override {
    std::size_t n = std::min<std::size_t>(count, left_);
    if (term_) {
      const void* lf = std::memchr(data_, '\n', n);
      if (lf != nullptr) n = static_cast<std::size_t>(static_cast<const std::uint8_t*>(lf) - data_) + 1;
    }
    std::memcpy(buf, data_, n);
    data_ += n;
    left_ -= n;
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

 private:
  const std::uint8_t* data_;
  std::size_t left_;
  ViUInt16 intf_;
  ViUInt32 timeout_ = 2000;
  bool term_ = true;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  // First bytes: buffer capacity and the bus; the rest is the reply.
  const ViInt32 capacity = data[0] | ((data[1] & 0x0F) << 8);
  const ViUInt16 intf = (data[2] & 1) ? VI_INTF_GPIB : VI_INTF_ASRL;
  data += 3;
  size -= 3;

  std::vector<ViByte> text(data, data + size);  // exact size: overreads are caught
  std::vector<ViByte> buf(static_cast<std::size_t>(capacity));
  ViInt32 count = 0;
  const ViInt32 used = driver::ReadDataFromBuffer(text.data(), static_cast<ViInt32>(text.size()), buf.data(),
                                                  capacity, &count);
  if (count < 0 || count > capacity || used > static_cast<ViInt32>(size)) __builtin_trap();

  base::FakeClock clock;
  FuzzLink link(text.data(), text.size(), intf);
  count = 0;
  driver::blocks::PolledRead(link, clock, capacity, buf.data(), &count);
  if (count < 0 || count > capacity) __builtin_trap();
  return 0;
}
