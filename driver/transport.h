#pragma once
// Command and reply traffic over one session: writes, message-available waits, the
// text handshake and the drain. Shared by the session, query and block code.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "driver/link.h"

namespace driver {

using MessageSink = std::function<void(const std::string& title, const std::string& text)>;

namespace transport {

/// Largest text reply read in one go.
inline constexpr ViUInt32 kReplyChunk = 4096;
/// Pause between two polls of a wait. The waits would also work without one, but a
/// pause lets an injected clock move on and keeps a waiting thread off the CPU.
inline constexpr base::Clock::Duration kPollPause = std::chrono::milliseconds(1);

/// The end of a wait of `limit` from now; a negative limit ends it at once.
base::Clock::TimePoint DeadlineAfter(base::Clock& clock, std::chrono::duration<double, std::nano> limit);
/// One pause between two polls, never past `deadline`; false once the deadline has come.
bool PollPause(base::Clock& clock, base::Clock::TimePoint deadline);

/// Writes all of `text`; a partial write that VISA still calls a success is an I/O error.
ViStatus WriteText(Link& link, std::string_view text);
/// Reads end at a line feed from here on.
ViStatus EnableLineEnd(Link& link);
/// One look without waiting: the GPIB status byte or the serial bytes waiting (0 on others).
ViStatus CheckMAV(Link& link, Bus bus, ViUInt32* value);
/// True when `value` from CheckMAV means a reply is there.
bool MessageAvailable(Bus bus, ViUInt32 value);
/// Polls until a message is available or `limit_ms` has passed (-1). Returns the status
/// byte (GPIB) or the bytes waiting (serial); other interfaces return 0 at once.
ViStatus WaitMAV(Link& link, base::Clock& clock, double limit_ms);
/// Like WaitMAV, but on a serial line looks only once.
ViStatus WaitEvMAV(Link& link, base::Clock& clock, double limit_ms);
/// WaitMAV with the session's own time-out as the limit.
ViStatus WaitMAVSessionTimeout(Link& link, base::Clock& clock);
/// Reads and drops replies until nothing is pending for the rest of one session
/// time-out, counted from the start: 0 then, VI_ERROR_TMO when input still came at the
/// end (an analyzer that keeps streaming), or a read's failure status.
ViStatus Drain(Link& link, base::Clock& clock);
/// Sends a command ending in "*OPC?" and expects a text reply starting with "1", or the
/// same "1" as a one-byte packed block ("#111"): 1, -1 or the read's failure status.
ViStatus TextHandshake(Link& link, std::string_view command, const MessageSink& sink);
/// Writes a query, waits for the reply with the session's time-out (or `limit_ms` when
/// positive) and reads one text reply, zero-terminated, into `reply`.
ViStatus Query(Link& link, base::Clock& clock, std::string_view command, char* reply,
               ViUInt32 size, ViUInt32* got, double limit_ms = 0.0);

/// One whole text reply, zero-terminated.
struct Reply {
  char text[kReplyChunk + 1] = {};
  ViUInt32 got = 0;
  std::string_view view() const { return {text, got}; }
};
/// Query into a Reply.
ViStatus Query(Link& link, base::Clock& clock, std::string_view command, Reply* reply, double limit_ms = 0.0);

}  // namespace transport
}  // namespace driver
