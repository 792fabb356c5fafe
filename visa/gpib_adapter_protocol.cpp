/*
 * Builds the text of adapter commands and data lines, and checks one decimal answer. The functions
 * share no state and do no I/O; the strings they return carry no closing LF.
 */
#include "visa/gpib_adapter_protocol.h"

#include <algorithm>
#include <charconv>

namespace visa {

std::string EscapeAdapterData(const std::uint8_t* data, std::size_t n) {
  constexpr char kEsc = 0x1B;
  std::string out;
  out.reserve(n + n / 8);
  for (std::size_t i = 0; i < n; ++i) {
    const char c = static_cast<char>(data[i]);
    // A data line starting with "++" would count as a command, so '+' is escaped too: the bytes 2B
    // 0A go out as 1B 2B 1B 0A.
    if (c == '\r' || c == '\n' || c == kEsc || c == '+') out.push_back(kEsc);
    out.push_back(c);
  }
  return out;
}

std::string AdapterAddressArgument(std::uint16_t primary, std::optional<std::uint16_t> secondary) {
  std::string arg = std::to_string(primary);
  if (secondary) arg += " " + std::to_string(96 + *secondary);
  return arg;
}

std::string AdapterReadCommand(bool termchar_en, std::uint8_t termchar) {
  return termchar_en ? "++read " + std::to_string(termchar) : "++read eoi";
}

int AdapterReadTimeoutMs(long long ms_left) {
  if (ms_left < 0) return kAdapterMaxReadTimeoutMs;
  return static_cast<int>(std::clamp<long long>(ms_left, 1, kAdapterMaxReadTimeoutMs));
}

bool ParseAdapterStatusByte(std::string_view line, ViUInt16* stb) {
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  unsigned v = 0;
  const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), v);
  // The whole text must be one number up to 255: "80" passes, "80x" and "256" fail, and *stb then
  // keeps its value.
  if (line.empty() || ec != std::errc() || end != line.data() + line.size() || v > 255) return false;
  *stb = static_cast<ViUInt16>(v);
  return true;
}

}  // namespace visa
