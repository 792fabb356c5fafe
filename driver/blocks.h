#pragma once
// Packed replies: one or more "#<d><n digits><n bytes>" blocks and a closing line feed.
// The readers store the data bytes of all blocks one after the other; headers and the
// line feed are not stored.

#include <cstddef>
#include <cstdio>

#include "base/clock.h"
#include "driver/link.h"

namespace driver::blocks {

/// Time-out the polled and formatted-buffer readers give the session (it stays set).
inline constexpr ViUInt32 kBlockTimeoutMs = 10000;

/// Which of the reader family's habits a block loop follows.
struct LoopRules {
  bool buffered = false;              // read through the formatted-I/O buffer
  bool full_buffer_code = false;      // a block after a full buffer is -20
  bool short_block_code = false;      // a failing data read is -5, not its status
  ViUInt32 discard_after_stray = 0;   // further bytes dropped after a stray byte
  std::FILE* trace = nullptr;         // every byte received is copied here
};

/// The polled reader: -999 while nothing waits, else the status byte (GPIB) or the
/// number of bytes waiting (serial); `count` gets the data bytes stored.
ViStatus PolledRead(Link& link, base::Clock& clock, ViInt32 capacity, ViByte* buf, ViInt32* count);
/// Waits for the reply first (session time-out); returns the serial wait in ms.
ViStatus BlockingRead(Link& link, base::Clock& clock, ViInt32 capacity, ViByte* buf, ViInt32* count);
/// No message check; reads through the formatted-I/O buffer.
ViStatus BufferedRead(Link& link, base::Clock& clock, ViInt32 capacity, ViByte* buf, ViInt32* count);
/// Like the polled reader, copying every byte received to `trace` (may be null).
ViStatus TracedRead(Link& link, base::Clock& clock, ViInt32 capacity, ViByte* buf, ViInt32* count,
                    std::FILE* trace);
/// The raw bytes waiting, through the formatted-I/O buffer, without block parsing.
ViStatus RawRead(Link& link, ViInt32 capacity, ViByte* buf, ViInt32* count);

/// The block handshake once replies are packed: 0 when the one data byte is "1", -1 on
/// another reply, or a failure status. Gives up with VI_ERROR_TMO when no reply comes
/// within the session time-out.
ViStatus PackedHandshake(Link& link, base::Clock& clock, const char* command);

}  // namespace driver::blocks

namespace driver {

/// What TakeWholeBlocks took.
struct WholeBlocks {
  std::size_t consumed = 0;  // whole blocks, and the line feed when `ended`
  bool ended = false;        // the reply's closing line feed was among them
};
/// Takes blocks from `bytes` while each is whole there, well formed and fits into the
/// room left in `buf`, storing their data from `*count` on and advancing it; it stops
/// before anything else, where the loop that reads piece by piece takes over with the
/// same result. With `whole_reply` it takes nothing unless the reply ends in `bytes`.
WholeBlocks TakeWholeBlocks(const ViByte* bytes, std::size_t size, ViByte* buf, ViInt32 capacity, ViInt32* count,
                            bool whole_reply);

/// Parses the blocks of a reply already in memory (`length` bytes of `text`) into
/// `buffer` up to the closing line feed. Returns the bytes consumed, line feed included,
/// or a negative reader code; `count` (optional) gets the data bytes stored.
ViInt32 ReadDataFromBuffer(const ViByte* text, ViInt32 length, ViByte* buffer, ViInt32 capacity,
                           ViInt32* count = nullptr);

}  // namespace driver
