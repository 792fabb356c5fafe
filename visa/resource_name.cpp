/*
 * Parses resource names into ResourceName values and writes them back in one canonical spelling.
 * The text is cut at each "::", the first field selects the interface and carries the board
 * number, and the remaining fields are checked by count and range. Any mismatch gives nullopt,
 * never a partly filled name. Parsing what Canonical returns for a parsed name gives an equal
 * value.
 */
#include "visa/resource_name.h"

#include <charconv>
#include <vector>

namespace visa {
namespace {

// Folds ASCII letters only, so the result does not depend on the locale.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualNoCase(s.substr(0, prefix.size()), prefix);
}

// Returns at least one field, even for empty text, which lets the parser read f[0] unchecked. The
// views point into `text` and must not outlive it. "GPIB::7" gives "GPIB" and "7"; a trailing "::"
// adds an empty field.
std::vector<std::string_view> SplitFields(std::string_view text) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t pos = text.find("::", start);
    fields.push_back(text.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start));
    if (pos == std::string_view::npos) break;
    start = pos + 2;
  }
  return fields;
}

// Plain decimal digits only: no sign, no spaces, no empty field.
std::optional<unsigned> Number(std::string_view s, unsigned max) {
  // Five digits are enough for 65535, the largest limit in use, and cannot overflow unsigned.
  // Leading zeros pass, so "007" is 7.
  if (s.empty() || s.size() > 5) return std::nullopt;
  unsigned v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v > max) return std::nullopt;
  return v;
}

// The board number after the interface keyword; empty means 0.
std::optional<std::uint16_t> Board(std::string_view rest) {
  if (rest.empty()) return 0;
  const auto v = Number(rest, 65535);
  if (!v) return std::nullopt;
  return static_cast<std::uint16_t>(*v);
}

}  // namespace

// Writes the board and the INSTR suffix even when the input left them out: "gpib::7" becomes
// "GPIB0::7::INSTR". The host keeps its spelling, so hosts that differ only in case are different
// names.
std::string ResourceName::Canonical() const {
  const std::string b = std::to_string(board);
  switch (intf) {
    case Interface::Serial:
      return "ASRL" + b + "::INSTR";
    case Interface::Gpib: {
      std::string s = "GPIB" + b + "::" + std::to_string(primary);
      if (secondary) s += "::" + std::to_string(*secondary);
      return s + "::INSTR";
    }
    case Interface::TcpSocket:
      return "TCPIP" + b + "::" + host + "::" + std::to_string(port) + "::SOCKET";
  }
  return {};
}

std::string ResourceName::InterfaceName() const {
  switch (intf) {
    case Interface::Serial: return "ASRL" + std::to_string(board);
    case Interface::Gpib: return "GPIB" + std::to_string(board);
    case Interface::TcpSocket: return "TCPIP" + std::to_string(board);
  }
  return {};
}

std::optional<ResourceName> ParseResourceName(std::string_view text) {
  const auto f = SplitFields(text);
  ResourceName r;
  if (StartsWithNoCase(f[0], "ASRL")) {
    r.intf = Interface::Serial;
    const auto board = Board(f[0].substr(4));
    if (!board) return std::nullopt;
    r.board = *board;
    if (f.size() == 1) return r;
    if (f.size() == 2 && EqualNoCase(f[1], "INSTR")) return r;
    return std::nullopt;
  }
  if (StartsWithNoCase(f[0], "GPIB")) {
    r.intf = Interface::Gpib;
    const auto board = Board(f[0].substr(4));
    if (!board || f.size() < 2) return std::nullopt;
    r.board = *board;
    // n counts the fields without an optional INSTR, leaving the keyword, the primary and perhaps
    // a secondary address. "GPIB0::7::3::INSTR" has four fields and n = 3; "GPIB0::INSTR" drops to
    // 1 and is refused.
    std::size_t n = f.size();
    if (EqualNoCase(f[n - 1], "INSTR")) --n;
    if (n < 2 || n > 3) return std::nullopt;
    const auto primary = Number(f[1], 30);
    if (!primary) return std::nullopt;
    r.primary = static_cast<std::uint16_t>(*primary);
    if (n == 3) {
      const auto secondary = Number(f[2], 30);
      if (!secondary) return std::nullopt;
      r.secondary = static_cast<std::uint16_t>(*secondary);
    }
    return r;
  }
  if (StartsWithNoCase(f[0], "TCPIP")) {
    r.intf = Interface::TcpSocket;
    const auto board = Board(f[0].substr(5));
    // Exactly four fields are required, so the SOCKET suffix is not optional and a host cannot
    // itself contain "::".
    if (!board || f.size() != 4 || !EqualNoCase(f[3], "SOCKET") || f[1].empty()) return std::nullopt;
    r.board = *board;
    const auto port = Number(f[2], 65535);
    if (!port || *port == 0) return std::nullopt;
    r.host = std::string(f[1]);
    r.port = static_cast<std::uint16_t>(*port);
    return r;
  }
  return std::nullopt;
}

// Takes the interface name alone: "GPIB1" gives 1 and "GPIB" gives 0, while "GPIB0::7" fails
// because "0::7" is not a plain number.
std::optional<std::uint16_t> ParseGpibBoardName(std::string_view text) {
  if (!StartsWithNoCase(text, "GPIB")) return std::nullopt;
  return Board(text.substr(4));
}

}  // namespace visa
