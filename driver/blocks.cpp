#include "driver/blocks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <typeinfo>

#include "driver/codes.h"
#include "driver/transport.h"
#include "visa/read_rules.h"

namespace driver {
namespace {

/// One pass of TakeWholeBlocks: `block(data, length, stored)` for each whole block, its
/// data at `bytes + data`, to go to `buf + stored`.
template <class Block>
WholeBlocks ScanWholeBlocks(const ViByte* bytes, std::size_t size, ViInt32 room, ViInt32* count, Block&& block) {
  WholeBlocks taken;
  std::size_t at = 0;
  ViInt32 stored = *count;
  for (;;) {
    if (at >= size) break;
    if (bytes[at] == '\n') {
      taken.consumed = at + 1;
      taken.ended = true;
      break;
    }
    // A full buffer, an odd header or a block not yet all there: the piecewise loop
    // knows what follows.
    if (bytes[at] != '#' || stored >= room || size - at < 2) break;
    const unsigned digits = static_cast<unsigned>(bytes[at + 1]) - '0';
    if (digits - 1 > 8 || size - at - 2 < digits) break;
    std::uint32_t length = static_cast<unsigned>(bytes[at + 2]) - '0';  // one digit: most blocks
    bool decimal = length <= 9;
    for (unsigned i = 1; i < digits; ++i) {
      const unsigned d = static_cast<unsigned>(bytes[at + 2 + i]) - '0';
      decimal = decimal && d <= 9;
      length = length * 10 + d;
    }
    const std::size_t data = at + 2 + digits;
    if (!decimal || length > static_cast<std::uint32_t>(room - stored) || size - data < length) break;
    block(data, length, stored);
    stored += static_cast<ViInt32>(length);
    at = data + length;
    taken.consumed = at;
  }
  *count = stored;
  return taken;
}

}  // namespace

WholeBlocks TakeWholeBlocks(const ViByte* bytes, std::size_t size, ViByte* buf, ViInt32 capacity, ViInt32* count,
                            bool whole_reply) {
  const ViInt32 room = std::max<ViInt32>(capacity, 0);
  auto copy = [bytes, buf](std::size_t data, std::uint32_t length, ViInt32 stored) {
    visa::CopyBytes(buf + stored, bytes + data, length);
  };
  if (!whole_reply) return ScanWholeBlocks(bytes, size, room, count, copy);
  // Nothing is stored unless the reply ends here: the blocks are noted first, and
  // copied once it does (found again when there are more than the notes hold).
  // Offsets within a read-ahead, whose size is a 32-bit attribute: 16 KiB of notes.
  struct Note {
    std::uint32_t data;
    std::uint32_t length;
  };
  std::array<Note, 2048> notes;
  std::size_t noted = 0;
  ViInt32 stored = *count;
  const WholeBlocks taken = ScanWholeBlocks(bytes, size, room, &stored,
                                            [&notes, &noted](std::size_t data, std::uint32_t length, ViInt32) {
                                              if (noted < notes.size())
                                                notes[noted] = {static_cast<std::uint32_t>(data), length};
                                              ++noted;
                                            });
  if (!taken.ended) return {};
  if (noted > notes.size()) return ScanWholeBlocks(bytes, size, room, count, copy);
  for (std::size_t i = 0; i < noted; ++i) {
    copy(notes[i].data, notes[i].length, *count);
    *count += static_cast<ViInt32>(notes[i].length);
  }
  return taken;
}

}  // namespace driver

namespace driver::blocks {
namespace {

/// Whole blocks from what the session has read ahead: one call instead of four reads
/// per block.
struct ReadAheadBlocks {
  ViByte* buf;
  ViInt32 capacity;
  ViInt32* count;
  bool whole_reply = false;
  bool ended = false;
  std::size_t held = 0;  // what the read-ahead held before

  static std::size_t Parse(void* context, const visa::ReadAhead& bytes) {
    auto& self = *static_cast<ReadAheadBlocks*>(context);
    self.held = bytes.held;
    const WholeBlocks w =
        TakeWholeBlocks(bytes.data, bytes.size, self.buf, self.capacity, self.count, self.whole_reply);
    self.ended = w.ended;
    return w.consumed;
  }
};

/// Bytes from a live session, following one reader's habits. The loop reads every
/// header byte on its own, so the common case has its own build: `L` the final
/// VisaLink, whose reads are then direct calls, and `kAsTheyCome` for reads neither
/// buffered nor traced.
template <class L, bool kAsTheyCome>
class SessionSource {
 public:
  SessionSource(L& link, base::Clock& clock, Bus bus, const LoopRules& rules)
      : link_(link), clock_(clock), bus_(bus), rules_(rules) {}

  ViStatus Read(ViByte* buf, ViUInt32 count, ViUInt32* got) {
    *got = 0;
    if constexpr (kAsTheyCome) {
      return link_.Read(buf, count, got);
    } else {
      const ViStatus status = rules_.buffered ? link_.BufRead(buf, count, got) : link_.Read(buf, count, got);
      if (rules_.trace != nullptr && *got > 0) std::fwrite(buf, 1, *got, rules_.trace);
      return status;
    }
  }
  // Reads past a stray byte only what is already there, so that it cannot stall for a
  // whole time-out on a serial line.
  void SkipStray() {
    ViUInt32 want = rules_.discard_after_stray;
    if (want == 0) return;
    if (bus_ == Bus::Serial) {
      ViUInt32 waiting = 0;
      if (link_.BytesWaiting(&waiting) < VI_SUCCESS) return;
      want = std::min(want, waiting);
      if (want == 0) return;
    }
    std::array<ViByte, 2048> scratch{};
    ViUInt32 got = 0;
    Read(scratch.data(), std::min<ViUInt32>(want, scratch.size()), &got);
  }
  /// Whole blocks from the read-ahead; true when the reply ended there. A traced read
  /// copies what it receives, so it takes every byte by a read.
  bool TakeBuffered(ViByte* buf, ViInt32 capacity, ViInt32* count) {
    if (!read_ahead_ || (!kAsTheyCome && rules_.trace != nullptr)) return false;
    ReadAheadBlocks blocks{buf, capacity, count};
    if (link_.ParseReadAhead(&ReadAheadBlocks::Parse, &blocks) < VI_SUCCESS) read_ahead_ = false;
    return blocks.ended;
  }
  void Drain() { transport::Drain(link_, clock_); }
  bool short_block_code() const { return rules_.short_block_code; }
  bool full_buffer_code() const { return rules_.full_buffer_code; }

 private:
  L& link_;
  base::Clock& clock_;
  Bus bus_;
  const LoopRules& rules_;
  bool read_ahead_ = true;  // false once the link has shown it has none
};

}  // namespace

/// Bytes already in memory.
class MemorySource {
 public:
  MemorySource(const ViByte* text, ViInt32 length) : text_(text), left_(length > 0 ? length : 0) {}
  ViStatus Read(ViByte* buf, ViUInt32 count, ViUInt32* got) {
    *got = std::min<ViUInt32>(count, static_cast<ViUInt32>(left_));
    if (*got > 0) std::memcpy(buf, text_ + used_, *got);
    used_ += *got;
    left_ -= static_cast<ViInt32>(*got);
    return VI_SUCCESS;
  }
  void SkipStray() {}
  bool TakeBuffered(ViByte*, ViInt32, ViInt32*) { return false; }  // the piecewise reference
  void Drain() {}
  bool short_block_code() const { return true; }
  bool full_buffer_code() const { return false; }
  ViInt32 used() const { return used_; }

 private:
  const ViByte* text_;
  ViInt32 left_;
  ViInt32 used_ = 0;
};

/// The one block loop every reader shares.
template <class Source>
ViStatus ParseBlocks(Source& source, ViByte* buf, ViInt32 capacity, ViInt32* count) {
  *count = 0;
  const ViInt32 room = std::max<ViInt32>(capacity, 0);
  for (;;) {
    if (source.TakeBuffered(buf, capacity, count)) return VI_SUCCESS;
    ViByte byte = 0;
    ViUInt32 got = 0;
    ViStatus status = source.Read(&byte, 1, &got);
    if (status < VI_SUCCESS) return status;
    if (got == 0) return kNoByte;
    if (byte == '\n') return VI_SUCCESS;
    if (byte != '#') {
      source.SkipStray();
      return kNoBlockStart;
    }
    if (source.full_buffer_code() && *count >= room) return kBufferFull;

    status = source.Read(&byte, 1, &got);
    if (status < VI_SUCCESS) return status;
    if (got == 0) return kNoByte;
    if (byte < '1' || byte > '9') {
      source.Drain();
      return kBadDigitCount;
    }
    const ViUInt32 digits = byte - '0';
    std::array<ViByte, 9> text{};
    status = source.Read(text.data(), digits, &got);
    if (status < VI_SUCCESS && !source.short_block_code()) return status;
    if (got < digits) return kShortBlock;
    ViUInt32 length = 0;  // at most 999999999: fits
    for (ViUInt32 i = 0; i < digits; ++i) {
      if (text[i] < '0' || text[i] > '9') {
        source.Drain();
        return kBadDigitCount;
      }
      length = length * 10 + (text[i] - '0');
    }
    if (length > static_cast<ViUInt32>(room - *count)) return kBlockTooLong;
    if (length == 0) continue;
    status = source.Read(buf + *count, length, &got);
    *count += static_cast<ViInt32>(got);
    if (status < VI_SUCCESS && !source.short_block_code()) return status;
    if (got < length) return kShortBlock;
  }
}

namespace {

/// Block reads need the raw bytes; a serial session gets its line-feed ending back on
/// every way out, so that text reads after a failed block read still end at a line.
class BinaryMode {
 public:
  BinaryMode(Link& link, Bus bus) : link_(link), bus_(bus) {}
  ~BinaryMode() {
    if (bus_ == Bus::Serial) link_.SetAttribute(VI_ATTR_TERMCHAR_EN, VI_TRUE);
  }
  // A copy would switch the termination character back on when destroyed, possibly in mid-block.
  BinaryMode(const BinaryMode&) = delete;
  BinaryMode& operator=(const BinaryMode&) = delete;

  ViStatus Enter() {
    // With the termination character enabled, a data byte of the same value would end a read
    // inside a block.
    ViStatus status = link_.SetAttribute(VI_ATTR_TERMCHAR_EN, VI_FALSE);
    if (status >= VI_SUCCESS && bus_ == Bus::Serial)
      status = link_.SetAttribute(VI_ATTR_ASRL_END_IN, VI_ASRL_END_NONE);
    return status;
  }

 private:
  Link& link_;
  Bus bus_;
};

template <class L, bool kAsTheyCome>
ViStatus ParseSession(L& link, base::Clock& clock, Bus bus, const LoopRules& rules, ViInt32 capacity, ViByte* buf,
                      ViInt32* count) {
  SessionSource<L, kAsTheyCome> source(link, clock, bus, rules);
  return ParseBlocks(source, buf, capacity, count);
}

ViStatus Loop(Link& link, base::Clock& clock, Bus bus, const LoopRules& rules, ViInt32 capacity,
              ViByte* buf, ViInt32* count, ViStatus on_success) {
  BinaryMode mode(link, bus);
  const ViStatus status = mode.Enter();
  if (status < VI_SUCCESS) return status;
  const ViStatus result =
      typeid(link) == typeid(VisaLink) && !rules.buffered && rules.trace == nullptr
          ? ParseSession<VisaLink, true>(static_cast<VisaLink&>(link), clock, bus, rules, capacity, buf, count)
          : ParseSession<Link, false>(link, clock, bus, rules, capacity, buf, count);
  return result < VI_SUCCESS ? result : on_success;
}

// Common start of the readers: empty result, bus, optionally the 10 s time-out.
ViStatus Begin(Link& link, ViInt32 capacity, ViByte* buf, ViInt32* count, bool set_timeout, Bus* bus) {
  *count = 0;
  if (capacity > 0) buf[0] = 0;
  ViStatus status = link.GetBus(bus);
  if (status < VI_SUCCESS) return status;
  if (set_timeout) {
    status = link.SetTimeout(kBlockTimeoutMs);
    if (status < VI_SUCCESS) return status;
    ViUInt32 readback = 0;
    status = link.GetTimeout(&readback);
  }
  return status;
}

// The one-shot message check: -2 when it fails, -999 when nothing waits (unless
// `gpib_reads_anyway` and the session is GPIB), else the value found.
ViStatus Check(Link& link, Bus bus, bool gpib_reads_anyway) {
  ViUInt32 value = 0;
  if (transport::CheckMAV(link, bus, &value) < VI_SUCCESS) return kCheckFailed;
  const bool waiting = transport::MessageAvailable(bus, value);
  if (!waiting && !(gpib_reads_anyway && bus == Bus::Gpib)) return kNoReplyYet;
  // The cap keeps a very large count from turning negative in the cast and passing for a failure
  // code.
  return static_cast<ViStatus>(std::min<ViUInt32>(value, 0x7FFFFFFF));
}

// A whole reply the read-ahead already holds, taken without asking the line how many
// bytes wait: the bytes the session holds then (at least one), 0 with nothing taken, or
// the failure of setting the time-out. A serial port only, where the count waiting
// cannot be naught while the session holds bytes, and only once a polled read has left
// the session as it leaves it (the termination character on, no END on input), so that
// the loop's settings need no change. The time-out is set first when a wait changed it.
ViStatus WholeReplyReadAhead(Link& link, ViInt32 capacity, ViByte* buf, ViInt32* count) {
  struct Whole {
    ReadAheadBlocks blocks;
    bool timeout_set = true;
    static std::size_t Parse(void* context, const visa::ReadAhead& bytes) {
      auto& self = *static_cast<Whole*>(context);
      const visa::ReadRules& r = *bytes.rules;
      if (bytes.held == 0 || bytes.intf != visa::Interface::Serial || !r.termchar_en || r.termchar_is_end ||
          r.last_bit_is_end)
        return 0;
      self.timeout_set = bytes.timeout_ms == kBlockTimeoutMs;
      return self.timeout_set ? ReadAheadBlocks::Parse(&self.blocks, bytes) : 0;
    }
  } whole{{buf, capacity, count, true}};
  if (link.ParseReadAhead(&Whole::Parse, &whole) < VI_SUCCESS) return 0;
  if (!whole.timeout_set) {
    // As the reader's set-up would, before anything is taken.
    if (const ViStatus status = link.SetTimeout(kBlockTimeoutMs); status < VI_SUCCESS) return status;
    if (link.ParseReadAhead(&Whole::Parse, &whole) < VI_SUCCESS) return 0;
  }
  if (!whole.blocks.ended) return 0;
  return static_cast<ViStatus>(std::min<std::size_t>(whole.blocks.held, 0x7FFFFFFF));
}

}  // namespace

ViStatus PolledRead(Link& link, base::Clock& clock, ViInt32 capacity, ViByte* buf, ViInt32* count) {
  *count = 0;
  if (capacity > 0) buf[0] = 0;
  if (const ViStatus held = WholeReplyReadAhead(link, capacity, buf, count); held != 0) return held;
  Bus bus = Bus::Other;
  ViStatus status = Begin(link, capacity, buf, count, true, &bus);
  if (status < VI_SUCCESS) return status;
  const ViStatus found = Check(link, bus, false);
  if (found < VI_SUCCESS) return found;
  return Loop(link, clock, bus, LoopRules{}, capacity, buf, count, found);
}

ViStatus BlockingRead(Link& link, base::Clock& clock, ViInt32 capacity, ViByte* buf, ViInt32* count) {
  Bus bus = Bus::Other;
  ViStatus status = Begin(link, capacity, buf, count, false, &bus);
  if (status < VI_SUCCESS) return status;
  // Stays 0 on the buses that are not timed, so success there returns 0. Bus::Other skips the wait
  // and goes straight to reading.
  ViStatus waited_ms = 0;
  if (bus == Bus::Gpib) {
    if (transport::WaitMAVSessionTimeout(link, clock) < VI_SUCCESS) return kCheckFailed;
  } else if (bus == Bus::Serial) {
    const auto start = clock.Now();
    if (transport::WaitMAVSessionTimeout(link, clock) < VI_SUCCESS) return kSerialTimeout;
    waited_ms = static_cast<ViStatus>(
        std::chrono::duration_cast<std::chrono::milliseconds>(clock.Now() - start).count());
  }
  LoopRules rules;
  rules.full_buffer_code = true;
  rules.short_block_code = true;
  return Loop(link, clock, bus, rules, capacity, buf, count, waited_ms);
}

ViStatus BufferedRead(Link& link, base::Clock& clock, ViInt32 capacity, ViByte* buf, ViInt32* count) {
  Bus bus = Bus::Other;
  ViStatus status = Begin(link, capacity, buf, count, true, &bus);
  if (status < VI_SUCCESS) return status;
  // short_block_code stays off, so a failing data read returns its own VISA status.
  LoopRules rules;
  rules.buffered = true;
  rules.discard_after_stray = 1000;
  return Loop(link, clock, bus, rules, capacity, buf, count, VI_SUCCESS);
}

ViStatus TracedRead(Link& link, base::Clock& clock, ViInt32 capacity, ViByte* buf, ViInt32* count,
                    std::FILE* trace) {
  Bus bus = Bus::Other;
  ViStatus status = Begin(link, capacity, buf, count, false, &bus);
  if (status < VI_SUCCESS) return status;
  // On GPIB the read goes ahead without a message flagged, but a failed check still ends here.
  const ViStatus found = Check(link, bus, true);
  if (found < VI_SUCCESS) return found;
  LoopRules rules;
  rules.short_block_code = true;
  rules.discard_after_stray = 2000;
  rules.trace = trace;
  return Loop(link, clock, bus, rules, capacity, buf, count, found);
}

ViStatus RawRead(Link& link, ViInt32 capacity, ViByte* buf, ViInt32* count) {
  Bus bus = Bus::Other;
  ViStatus status = Begin(link, capacity, buf, count, false, &bus);
  if (status < VI_SUCCESS) return status;
  const ViStatus found = Check(link, bus, false);
  if (found < VI_SUCCESS) return found;
  // The check yields a byte count on the serial path only; elsewhere it is a status value, so a
  // fixed upper limit is requested instead. The next line clips either one to the buffer.
  ViUInt32 want = bus == Bus::Serial ? static_cast<ViUInt32>(found) : 10000;
  want = std::min<ViUInt32>(want, static_cast<ViUInt32>(std::max<ViInt32>(capacity, 0)));
  if (want == 0) return VI_SUCCESS;
  ViUInt32 got = 0;
  status = link.BufRead(buf, want, &got);
  *count = static_cast<ViInt32>(got);
  return status;
}

ViStatus PackedHandshake(Link& link, base::Clock& clock, const char* command) {
  ViStatus status = transport::WriteText(link, command);
  if (status < VI_SUCCESS) return status;
  ViByte reply = 0;
  ViInt32 count = 0;
  // The polled reader sets the session time-out, which then bounds the wait.
  const auto deadline = clock.Now() + std::chrono::milliseconds(kBlockTimeoutMs);
  for (;;) {
    status = PolledRead(link, clock, 1, &reply, &count);
    // Only "nothing waiting" is retried; success and other failures leave the loop at once.
    if (status != kNoReplyYet) break;
    if (!transport::PollPause(clock, deadline)) return VI_ERROR_TMO;
  }
  if (status < VI_SUCCESS) return status;
  // The reply "#111" with its line feed passes: one length digit, length 1, data byte "1". A
  // longer block does not fit the one-byte capacity and has already failed as kBlockTooLong.
  return count == 1 && reply == '1' ? VI_SUCCESS : kFailed;
}

}  // namespace driver::blocks

namespace driver {

ViInt32 ReadDataFromBuffer(const ViByte* text, ViInt32 length, ViByte* buffer, ViInt32 capacity,
                           ViInt32* count) {
  ViInt32 stored = 0;
  blocks::MemorySource source(text, length);
  const ViStatus status = blocks::ParseBlocks(source, buffer, capacity, &stored);
  // Set on failure too, to the bytes stored so far. For "#15hello" and a line feed, the count is 5
  // and the return value 9.
  if (count != nullptr) *count = stored;
  return status < VI_SUCCESS ? status : source.used();
}

}  // namespace driver
