#pragma once
// A raw TCP stream: TCPIP::host::port::SOCKET resources, and serial aliases that point
// at "tcp:host:port" (serial settings are accepted and have nothing to act on).

#include <memory>
#include <string>

#include "base/clock.h"
#include "visa/backend.h"

namespace visa {

/// Connects within `deadline`. Null with the status and a reason when it cannot.
std::unique_ptr<Backend> OpenTcpBackend(const std::string& host, std::uint16_t port, const base::Clock& clock,
                                        TimePoint deadline, ViStatus* status, std::string* why);

}  // namespace visa
