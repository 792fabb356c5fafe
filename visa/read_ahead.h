#pragma once
// The bytes a session has read ahead, seen in place by a parser that runs inside the
// session: a reply that is already in memory costs neither a system call nor a read
// per piece.

#include <cstddef>
#include <cstdint>

#include "visa/read_rules.h"
#include "visa/resource_name.h"
#include "visa/visa.h"

namespace visa {

/// What the parser sees. `data` holds the unread bytes before the next END mark: a read
/// with no termination character and no END on a byte value returns them as they are.
struct ReadAhead {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t held = 0;            // unread bytes in all, END marks included
  const ReadRules* rules = nullptr;  // the session's read rules as its attributes set them
  Interface intf = Interface::Serial;
  ViUInt32 timeout_ms = 0;           // VI_ATTR_TMO_VALUE
};

/// Returns how many of `bytes.data` it took (at most `bytes.size`).
using ReadAheadParser = std::size_t (*)(void* context, const ReadAhead& bytes);

/// Runs `parse` on the read-ahead of the instrument session `vi`, held by this thread,
/// and drops the bytes it took. Nothing is read from the line. VI_ERROR_NSUP_OPER when
/// another library holds the session's input (a forwarded session).
ViStatus ParseReadAhead(ViSession vi, ReadAheadParser parse, void* context);

}  // namespace visa
