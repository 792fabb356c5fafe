#pragma once
// The texts of the '++' adapter command protocol, apart from any I/O. A line that
// starts with "++" is a command to the adapter; any other line is data for the
// addressed instrument, in which CR, LF, ESC and '+' travel escaped by an ESC so that
// only an unescaped LF ends the line.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "visa/visa.h"

namespace visa {

/// The adapter's longest read time-out ("++read_tmo_ms" takes 1..3000).
constexpr int kAdapterMaxReadTimeoutMs = 3000;

/// `n` bytes of instrument data as they go on an adapter data line, without its LF.
std::string EscapeAdapterData(const std::uint8_t* data, std::size_t n);

/// The argument of "++addr": the primary address, and the secondary one as the
/// adapter takes it (96 + address).
std::string AdapterAddressArgument(std::uint16_t primary, std::optional<std::uint16_t> secondary);

/// "++read <char>" when the read stops at the termination character (the adapter then
/// stops there too, as well as at EOI), else "++read eoi".
std::string AdapterReadCommand(bool termchar_en, std::uint8_t termchar);

/// The adapter's read time-out for an operation with `ms_left` milliseconds to go
/// (-1: no limit): as long as the session allows, within the adapter's range.
int AdapterReadTimeoutMs(long long ms_left);

/// The status byte in an answer to "++spoll" (decimal text, line end stripped).
bool ParseAdapterStatusByte(std::string_view line, ViUInt16* stb);

}  // namespace visa
