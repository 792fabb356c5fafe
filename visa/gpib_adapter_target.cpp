/*
 * Splits an alias target by its prefix into a device path or a host and port, and prints that
 * place back as text. Nothing is opened here.
 */
#include "visa/gpib_adapter_target.h"

#include "visa/alias_file.h"

namespace visa {
namespace {

constexpr std::string_view kSerialPrefix = "gpib-adapter:";
constexpr std::string_view kTcpPrefix = "gpib-adapter-tcp:";

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

}  // namespace

std::string AdapterTarget::Where() const {
  if (!tcp) return path;
  // An IPv6 host is known by its colons and goes back into brackets, so host ::1 with port 1234
  // reads [::1]:1234.
  const bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

bool IsAdapterTarget(std::string_view target) {
  return StartsWith(target, kSerialPrefix) || StartsWith(target, kTcpPrefix);
}

bool ParseAdapterTarget(std::string_view target, AdapterTarget* out, std::string* why) {
  // Filled apart from *out, which changes only on success.
  AdapterTarget t;
  if (StartsWith(target, kTcpPrefix)) {
    std::string rest(target.substr(kTcpPrefix.size()));
    // Without a port (a bare host, or a bracketed IPv6 address) the adapter's own.
    if (!rest.empty() && (rest.back() == ']' || rest.find(':') == std::string::npos))
      rest += ":" + std::to_string(kAdapterTcpPort);
    t.tcp = true;
    // ParseTcpTarget is given the text with a "tcp:" prefix in place of the adapter's:
    // "gpib-adapter-tcp:box" arrives as "tcp:box:1234".
    if (!ParseTcpTarget("tcp:" + rest, &t.host, &t.port)) {
      *why = "expected gpib-adapter-tcp:HOST[:PORT]";
      return false;
    }
  } else if (StartsWith(target, kSerialPrefix)) {
    t.path = std::string(target.substr(kSerialPrefix.size()));
    if (t.path.empty() || t.path.front() != '/') {
      *why = "expected gpib-adapter:/ABSOLUTE/DEVICE/PATH";
      return false;
    }
  } else {
    *why = "'" + std::string(target) + "' is no GPIB adapter target";
    return false;
  }
  *out = std::move(t);
  return true;
}

}  // namespace visa
