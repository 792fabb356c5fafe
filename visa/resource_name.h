#pragma once
// Resource names of the interfaces we serve: ASRL[board][::INSTR],
// GPIB[board]::primary[::secondary][::INSTR], TCPIP[board]::host::port::SOCKET.
// Case-insensitive, board defaults to 0; Canonical() is the one spelling used as the
// key of aliases and for VI_ATTR_RSRC_NAME, so "GPIB::7" and "gpib0::7::instr" agree.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace visa {

enum class Interface { Serial, Gpib, TcpSocket };

struct ResourceName {
  Interface intf = Interface::Serial;
  std::uint16_t board = 0;
  std::uint16_t primary = 0;              // GPIB
  std::optional<std::uint16_t> secondary; // GPIB, 0..30
  std::string host;                       // TCPIP
  std::uint16_t port = 0;                 // TCPIP

  std::string Canonical() const;
  /// The interface's own name, as VI_ATTR_INTF_INST_NAME gives it.
  std::string InterfaceName() const;
  bool operator==(const ResourceName&) const = default;
};

/// nullopt when `text` is no resource name of ours.
std::optional<ResourceName> ParseResourceName(std::string_view text);

/// The board number of a GPIB interface name ("GPIB", "GPIB1"); nullopt otherwise.
std::optional<std::uint16_t> ParseGpibBoardName(std::string_view text);

}  // namespace visa
