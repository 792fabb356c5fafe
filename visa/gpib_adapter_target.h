#pragma once
// Alias targets of GPIB controllers that speak the '++' command protocol:
// "gpib-adapter:/dev/ttyUSB0" (a serial or USB-serial port) and
// "gpib-adapter-tcp:HOST[:PORT]" (a network adapter, port 1234 unless given; an IPv6
// host goes in brackets).

#include <cstdint>
#include <string>
#include <string_view>

namespace visa {

constexpr std::uint16_t kAdapterTcpPort = 1234;

struct AdapterTarget {
  bool tcp = false;
  std::string path;  // serial
  std::string host;  // tcp
  std::uint16_t port = kAdapterTcpPort;

  /// The port or host:port, which also tells two targets for one adapter apart.
  std::string Where() const;
};

/// Whether `target` names an adapter at all (it may still be malformed).
bool IsAdapterTarget(std::string_view target);
/// False with the reason when `target` is no well-formed adapter target.
bool ParseAdapterTarget(std::string_view target, AdapterTarget* out, std::string* why);

}  // namespace visa
