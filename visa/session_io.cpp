#include "visa/session_io.h"

#include <charconv>
#include <chrono>
#include <string>

namespace visa {
namespace {

std::chrono::milliseconds BreakLength(const Session& s) { return std::chrono::milliseconds(s.attr.break_len_ms); }

}  // namespace

ReadResult ReadBytesInGeneral(Session& s, std::uint8_t* buf, std::size_t count) {
  return ReadWithPlan(s.input, *s.backend, s.read_plan, buf, count, ReadDeadline(*s.clock, s.attr.tmo_ms));
}

ViStatus WriteBytes(Session& s, const std::uint8_t* data, std::size_t n, std::size_t* written) {
  *written = 0;
  // One deadline covers the write and a break after it, so the break gets only the time the write
  // left over.
  const TimePoint deadline = s.Deadline();
  const bool serial = s.name.intf == Interface::Serial;
  const bool end = s.attr.send_end_en;
  if (serial && end && s.attr.end_out == VI_ASRL_END_TERMCHAR) {
    // The character must go out in the same backend write as the data, hence the copy. For 5 bytes
    // 6 are sent, and a full count of 6 is reported as 5.
    std::string framed(reinterpret_cast<const char*>(data), n);
    framed.push_back(static_cast<char>(s.attr.termchar));
    std::size_t out = 0;
    const ViStatus st =
        s.backend->Write(reinterpret_cast<const std::uint8_t*>(framed.data()), framed.size(), false, deadline, &out);
    *written = out < n ? out : n;  // the appended character is not the caller's
    return st;
  }
  const ViStatus st = s.backend->Write(data, n, end, deadline, written);
  if (st < 0) return st;
  if (serial && end && s.attr.end_out == VI_ASRL_END_BREAK) return s.backend->SendBreak(BreakLength(s), deadline);
  return st;
}

ViStatus FlushOutput(Session& s) {
  if (s.output.empty()) return VI_SUCCESS;
  // The text is moved out before the write, so a failed write drops it and a later flush does not
  // send it again.
  std::string pending;
  pending.swap(s.output);
  std::size_t written = 0;
  return WriteBytes(s, reinterpret_cast<const std::uint8_t*>(pending.data()), pending.size(), &written);
}

// Fills the buffer to its capacity, writes it out and goes on with the rest. With 4000 of 4096
// bytes used, 200 more go in as 96, a flush, then 104. A failed flush also drops the text not yet
// taken in.
ViStatus BufferOutput(Session& s, std::string_view text, bool ends_line) {
  while (!text.empty()) {
    const std::size_t room = s.output_capacity > s.output.size() ? s.output_capacity - s.output.size() : 0;
    const std::size_t take = text.size() < room ? text.size() : room;
    s.output.append(text.substr(0, take));
    text.remove_prefix(take);
    if (s.output.size() >= s.output_capacity) {
      if (const ViStatus st = FlushOutput(s); st < 0) return st;
    }
  }
  if (ends_line || s.attr.wr_buf_mode == VI_FLUSH_ON_ACCESS) return FlushOutput(s);
  return VI_SUCCESS;
}

ViStatus ReadStatusByte(Session& s, ViUInt16* stb) {
  if (s.name.intf == Interface::Gpib) return s.backend->ReadStatusByte(stb, s.Deadline());
  // Serial and socket links have no poll; with the 488.2 strings protocol the status
  // byte is asked for in words.
  if (s.attr.io_prot != VI_PROT_4882_STRS) return VI_ERROR_NSUP_OPER;
  static constexpr std::uint8_t kQuery[] = {'*', 'S', 'T', 'B', '?', '\n'};
  std::size_t written = 0;
  if (const ViStatus st = WriteBytes(s, kQuery, sizeof kQuery, &written); st < 0) return st;
  std::uint8_t reply[32];
  // A changed copy: the reply ends at its line feed even when the session's termination character
  // is off, and the session's own rules stay as set.
  ReadRules rules = s.Rules();
  rules.termchar_en = true;
  rules.termchar = '\n';
  const ReadResult r = ReadWithRules(s.input, *s.backend, rules, reply, sizeof reply, s.Deadline());
  if (r.status < 0) return r.status;
  std::size_t i = 0;
  while (i < r.count && (reply[i] == ' ' || reply[i] == '+')) ++i;
  // from_chars accepts neither leading blanks nor a plus sign, hence the skip above. "+16\n" gives
  // 16, the line feed ending the number; no digits, or a value beyond eight bits, is an I/O error.
  unsigned v = 0;
  const char* first = reinterpret_cast<const char*>(reply) + i;
  const char* last = reinterpret_cast<const char*>(reply) + r.count;
  const auto [end, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || end == first || v > 255) return VI_ERROR_IO;
  *stb = static_cast<ViUInt16>(v);
  return VI_SUCCESS;
}

ViStatus ClearDevice(Session& s) {
  s.output.clear();
  s.input.Clear();
  const ViStatus st = s.backend->Clear(BreakLength(s), s.Deadline());
  // Whatever came in during the clear belongs to the time before it.
  s.input.Clear();
  return st;
}

ViStatus SetBuffers(Session& s, ViUInt16 mask, ViUInt32 size) {
  constexpr ViUInt16 kKnown = VI_READ_BUF | VI_WRITE_BUF | VI_IO_IN_BUF | VI_IO_OUT_BUF;
  if (mask & ~kKnown) return VI_ERROR_INV_MASK;
  if (mask & VI_READ_BUF) s.input.set_capacity(size);
  if (mask & VI_WRITE_BUF) {
    if (const ViStatus st = FlushOutput(s); st < 0) return st;
    // At least 1: with a capacity of 0 the loop in BufferOutput would take no character and never
    // end.
    s.output_capacity = size ? size : 1;
  }
  // The driver's own buffers keep their size: a terminal's cannot be set at all.
  return VI_SUCCESS;
}

ViStatus FlushBuffers(Session& s, ViUInt16 mask) {
  constexpr ViUInt16 kKnown = VI_READ_BUF | VI_WRITE_BUF | VI_READ_BUF_DISCARD | VI_WRITE_BUF_DISCARD |
                              VI_IO_IN_BUF | VI_IO_OUT_BUF | VI_IO_IN_BUF_DISCARD | VI_IO_OUT_BUF_DISCARD;
  if (mask == 0 || (mask & ~kKnown)) return VI_ERROR_INV_MASK;
  if ((mask & VI_READ_BUF) && (mask & VI_READ_BUF_DISCARD)) return VI_ERROR_INV_MASK;
  if ((mask & VI_WRITE_BUF) && (mask & VI_WRITE_BUF_DISCARD)) return VI_ERROR_INV_MASK;
  ViStatus result = VI_SUCCESS;
  // Keeps the first error while the later steps still run, so one failing buffer does not stop the
  // others.
  auto note = [&result](ViStatus st) {
    if (st < 0 && result >= 0) result = st;
  };
  if (mask & (VI_READ_BUF | VI_READ_BUF_DISCARD)) s.input.Clear();
  if (mask & VI_WRITE_BUF_DISCARD) s.output.clear();
  if (mask & VI_WRITE_BUF) note(FlushOutput(s));
  // The read-ahead holds bytes the driver's receive buffer would still hold.
  if (mask & (VI_IO_IN_BUF | VI_IO_IN_BUF_DISCARD)) {
    s.input.Clear();
    note(s.backend->DiscardInput());
  }
  if (mask & VI_IO_OUT_BUF_DISCARD) note(s.backend->DiscardOutput());
  return result;
}

}  // namespace visa
