#pragma once
// GPIB resources behind a '++' protocol adapter. A visa.conf line maps either a whole
// board, "GPIB0 = gpib-adapter:/dev/ttyUSB0" (every GPIB0::n::INSTR goes through the
// adapter, at address n), or one device, "GPIB0::7::INSTR = gpib-adapter-tcp:host"
// (which viFindRsrc then lists). Sessions on one adapter share its link.

#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "visa/backend.h"
#include "visa/resource_name.h"

namespace visa {

/// Backend for the GPIB resource `name` through the adapter of alias target `target`;
/// `deadline` bounds connecting and the adapter's first answer.
std::unique_ptr<Backend> OpenGpibAdapterBackend(const std::string& target, const ResourceName& name,
                                                base::Clock& clock, TimePoint deadline, ViStatus* status,
                                                std::string* why);

/// The instruments that answer on GPIB board `board` behind the adapter of `target`:
/// GPIBb::n::INSTR for each address n from 1 to 30 that answers a serial poll. Empty
/// when the adapter cannot be reached.
std::vector<ResourceName> ListAdapterBoard(const std::string& target, std::uint16_t board, base::Clock& clock);

}  // namespace visa
