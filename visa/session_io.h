#pragma once
// The I/O operations of an instrument session, below the C entry points: raw reads and
// writes with the session's END rules, the formatted buffers, clear and status byte.
// The caller holds the session's `use` mutex.

#include <cstdarg>
#include <string_view>

#include "visa/read_rules.h"
#include "visa/session.h"

namespace visa {

/// A read that may end early, wait or need a fill.
ReadResult ReadBytesInGeneral(Session& s, std::uint8_t* buf, std::size_t count);
/// A read under the session's rules. Inline: a read the buffer serves as a plain copy
/// needs no set-up, not even its deadline.
inline ReadResult ReadBytes(Session& s, std::uint8_t* buf, std::size_t count) {
  if (s.input.ServePlain(buf, count)) return {VI_SUCCESS_MAX_CNT, count};
  return ReadBytesInGeneral(s, buf, count);
}
/// Writes with the session's END: EOI on GPIB, the serial END_OUT mode on serial.
ViStatus WriteBytes(Session& s, const std::uint8_t* data, std::size_t n, std::size_t* written);

/// Appends to the formatted-write buffer, writing it out when full; `ends_line` marks
/// text that ends a line, which goes out at once under VI_FLUSH_WHEN_FULL too.
ViStatus BufferOutput(Session& s, std::string_view text, bool ends_line);
ViStatus FlushOutput(Session& s);

ViStatus ReadStatusByte(Session& s, ViUInt16* stb);
ViStatus ClearDevice(Session& s);
ViStatus SetBuffers(Session& s, ViUInt16 mask, ViUInt32 size);
ViStatus FlushBuffers(Session& s, ViUInt16 mask);

ViStatus FormattedWrite(Session& s, const char* fmt, va_list args);
ViStatus FormattedRead(Session& s, const char* fmt, va_list args);
/// As above, taking the arguments from `*args` so a query can go on with the rest.
ViStatus FormattedWriteConsuming(Session& s, const char* fmt, va_list* args);
ViStatus FormattedReadConsuming(Session& s, const char* fmt, va_list* args);

}  // namespace visa
