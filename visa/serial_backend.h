#pragma once
// A serial port (or a pseudo-terminal standing in for one) through termios.

#include <memory>
#include <string>

#include "base/clock.h"
#include "visa/backend.h"

namespace visa {

/// Opens `path` raw, 8N1 at 9600 baud, no flow control. Null with the status and a
/// reason in `why` when the device cannot be opened.
std::unique_ptr<Backend> OpenSerialBackend(const std::string& path, const base::Clock& clock,
                                           ViStatus* status, std::string* why);

}  // namespace visa
