#pragma once
// The scope's short exchanges with the analyzer: a command, and a packed reply of a
// few words read with the polled reader.

#include <cstdint>
#include <string>

#include "shell/ui/ui.h"
#include "state/state.h"

namespace scope {

/// Writes a command; the driver's status (negative on failure).
int Send(state::State& s, const std::string& command);

/// Reads a packed reply of exactly `bytes` data bytes into `out`, repeating the polled
/// read while nothing has arrived, for at most the block reader's time-out on the UI's
/// clock. 0, a negative reader status, or -5 when the reply holds fewer bytes.
int ReadReply(ui::Ui& ui, state::State& s, void* out, int bytes);

/// Little-endian words of a reply.
std::int32_t IntAt(const std::uint8_t* bytes, int word);
float RealAt(const std::uint8_t* bytes, int word);

/// The main panel's connection indicator off and the "Error" message.
void CommandFailed(ui::Ui& ui, state::State& s, const std::string& text);

}  // namespace scope
