/*
 * Sends text commands over a VISA link and waits for, reads or discards the answers. Query writes
 * a command, waits until the device reports pending data, then reads once. The waits share one
 * loop: CheckMAV fetches a bus-specific value, MessageAvailable judges it and PollPause sleeps
 * between polls up to the deadline. A wait that finds data returns the polled value itself as its
 * status. On a bus other than GPIB or serial there is nothing to poll, so a wait succeeds at once
 * and the waiting is left to the read's own time-out.
 */
#include <algorithm>
#include <array>
#include <cstring>

#include "driver/codes.h"
#include "driver/transport.h"

namespace driver::transport {

// A write that VISA calls successful but that took fewer bytes than given becomes VI_ERROR_IO, so
// success means the whole text went out.
ViStatus WriteText(Link& link, std::string_view text) {
  ViUInt32 put = 0;
  const ViStatus status =
      link.Write(reinterpret_cast<const ViByte*>(text.data()), static_cast<ViUInt32>(text.size()), &put);
  if (status >= VI_SUCCESS && put != text.size()) return VI_ERROR_IO;
  return status;
}

// The character is set before termination is switched on, so a read never stops at some earlier
// termination character.
ViStatus EnableLineEnd(Link& link) {
  ViStatus status = link.SetAttribute(VI_ATTR_TERMCHAR, '\n');
  if (status < VI_SUCCESS) return status;
  return link.SetAttribute(VI_ATTR_TERMCHAR_EN, VI_TRUE);
}

// The value is the raw status byte on GPIB and the number of waiting bytes on serial. On another
// bus it is 0 with success, which does not mean that nothing is pending.
ViStatus CheckMAV(Link& link, Bus bus, ViUInt32* value) {
  *value = 0;
  if (bus == Bus::Gpib) {
    ViUInt16 stb = 0;
    const ViStatus status = link.ReadSTB(&stb);
    *value = stb;
    return status;
  }
  if (bus == Bus::Serial) return link.BytesWaiting(value);
  return VI_SUCCESS;
}

// A negative limit counts as zero. Drain relies on this when its remaining time has already run
// out.
base::Clock::TimePoint DeadlineAfter(base::Clock& clock, std::chrono::duration<double, std::nano> limit) {
  return clock.Now() + std::chrono::duration_cast<base::Clock::Duration>(
                           std::max(limit, decltype(limit)::zero()));
}

bool PollPause(base::Clock& clock, base::Clock::TimePoint deadline) {
  const auto now = clock.Now();
  if (now >= deadline) return false;
  // The sleep never passes the deadline, so Wait gets one last poll there before this function
  // returns false.
  clock.SleepUntil(std::min(now + kPollPause, deadline));
  return true;
}

// GPIB looks at one bit only: 0x50 has 0x10 set and means data, 0x40 does not. On serial a single
// waiting byte is enough.
bool MessageAvailable(Bus bus, ViUInt32 value) {
  return bus == Bus::Gpib ? (value & 0x10u) != 0 : value != 0;
}

namespace {

ViStatus Wait(Link& link, base::Clock& clock, double limit_ms, bool serial_once) {
  Bus bus = Bus::Other;
  ViStatus status = link.GetBus(&bus);
  if (status < VI_SUCCESS) return status;
  if (bus == Bus::Other) return VI_SUCCESS;
  const auto deadline = DeadlineAfter(clock, std::chrono::duration<double, std::milli>(limit_ms));
  // The poll comes before the clock is looked at, so even a zero limit checks the device once.
  for (;;) {
    ViUInt32 value = 0;
    status = CheckMAV(link, bus, &value);
    if (status < VI_SUCCESS) return status;
    // The cap keeps a huge unsigned count from turning negative in the signed status, where
    // callers would take it for an error.
    if (MessageAvailable(bus, value)) return static_cast<ViStatus>(std::min<ViUInt32>(value, 0x7FFFFFFF));
    if (serial_once && bus == Bus::Serial) return kFailed;
    if (!PollPause(clock, deadline)) return kFailed;
  }
}

}  // namespace

ViStatus WaitMAV(Link& link, base::Clock& clock, double limit_ms) {
  return Wait(link, clock, limit_ms, false);
}

ViStatus WaitEvMAV(Link& link, base::Clock& clock, double limit_ms) {
  return Wait(link, clock, limit_ms, true);
}

ViStatus WaitMAVSessionTimeout(Link& link, base::Clock& clock) {
  ViUInt32 timeout = 0;
  const ViStatus status = link.GetTimeout(&timeout);
  if (status < VI_SUCCESS) return status;
  return WaitMAV(link, clock, static_cast<double>(timeout));
}

ViStatus Drain(Link& link, base::Clock& clock) {
  Bus bus = Bus::Other;
  ViStatus status = link.GetBus(&bus);
  if (status < VI_SUCCESS) return status;
  ViUInt32 timeout = 0;
  status = link.GetTimeout(&timeout);
  if (status < VI_SUCCESS) return status;
  // One session time-out in all: an analyzer that keeps streaming never leaves a whole
  // time-out with nothing pending, and must not hold its reader for ever.
  const auto deadline = DeadlineAfter(clock, std::chrono::milliseconds(timeout));
  std::array<ViByte, kReplyChunk> scratch{};
  for (;;) {
    const double left_ms = std::chrono::duration<double, std::milli>(deadline - clock.Now()).count();
    const ViStatus waiting = WaitMAV(link, clock, left_ms);
    // Tested ahead of the general failure check, because running out of time with nothing pending
    // is the good end here. With a 2000 ms time-out and data that stops after 300 ms, the last
    // wait lasts 1700 ms.
    if (waiting == kFailed) return VI_SUCCESS;
    if (waiting < VI_SUCCESS) return waiting;
    status = EnableLineEnd(link);
    if (status < VI_SUCCESS) return status;
    // Only what is there: a read that waits for more could outlast the deadline.
    const ViUInt32 want = bus == Bus::Serial
                              ? std::clamp<ViUInt32>(static_cast<ViUInt32>(waiting), 1, kReplyChunk)
                              : kReplyChunk;
    ViUInt32 got = 0;
    status = link.Read(scratch.data(), want, &got);
    if (status < VI_SUCCESS) return status;
    // Reached only after a successful read, so data still arriving at the deadline is reported as
    // a time-out while a quiet link is not.
    if (clock.Now() >= deadline) return VI_ERROR_TMO;
  }
}

ViStatus TextHandshake(Link& link, std::string_view command, const MessageSink& sink) {
  ViUInt32 timeout = 0;
  ViStatus status = link.GetTimeout(&timeout);
  if (status < VI_SUCCESS) return status;
  status = EnableLineEnd(link);
  if (status < VI_SUCCESS) return status;
  // A failed write shows up as a failing read right after it.
  WriteText(link, command);
  std::array<ViByte, kReplyChunk> reply{};
  ViUInt32 got = 0;
  status = link.Read(reply.data(), kReplyChunk, &got);
  if (status < VI_SUCCESS) return status;
  // Once replies are packed (the line that switches to them, or a language switch at
  // the end of a packed session) the same "1" comes as a one-byte block.
  const bool text = got > 0 && reply[0] == '1';
  // "#111" reads as: block mark, one length digit, length 1, then the byte "1". The length test
  // ensures that all four bytes compared were really received.
  const bool block = got >= 4 && std::memcmp(reply.data(), "#11", 3) == 0 && reply[3] == '1';
  if (!text && !block) {
    if (sink) sink("Answer to " + std::string(command), "");
    return kFailed;
  }
  status = link.SetTimeout(timeout);
  if (status < VI_SUCCESS) return status;
  return 1;
}

ViStatus Query(Link& link, base::Clock& clock, std::string_view command, char* reply,
               ViUInt32 size, ViUInt32* got, double limit_ms) {
  *got = 0;
  // Checked before the reply is touched, since even an empty answer needs one byte for its
  // terminator.
  if (size == 0) return VI_ERROR_USER_BUF;
  reply[0] = '\0';
  ViStatus status = WriteText(link, command);
  if (status < VI_SUCCESS) return status;
  status = limit_ms > 0.0 ? WaitMAV(link, clock, limit_ms) : WaitMAVSessionTimeout(link, clock);
  if (status < VI_SUCCESS) return status;
  // One byte is kept for the terminator: with a size of 256 at most 255 bytes are read. The
  // terminator is written even when the read fails, so a partial answer is still a valid string.
  status = link.Read(reinterpret_cast<ViByte*>(reply), size - 1, got);
  reply[*got] = '\0';
  return status;
}

ViStatus Query(Link& link, base::Clock& clock, std::string_view command, Reply* reply, double limit_ms) {
  return Query(link, clock, command, reply->text, sizeof reply->text, &reply->got, limit_ms);
}

}  // namespace driver::transport
