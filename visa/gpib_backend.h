#pragma once
// GPIB devices through the system's GPIB library (libgpib.so.0), loaded at run time so
// that the program runs, and says why GPIB is missing, on machines without it.

#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "visa/backend.h"
#include "visa/resource_name.h"

namespace visa {

/// Whether the library could be loaded; `why` says why not.
bool GpibAvailable(std::string* why);

std::unique_ptr<Backend> OpenGpibBackend(const ResourceName& name, const base::Clock& clock, ViStatus* status,
                                         std::string* why);

/// Resource names of the listeners found on board 0 (empty without the library).
std::vector<ResourceName> ListGpibDevices();

/// The library's time-out code for a wait of `ms` milliseconds, rounded up.
int GpibTimeoutCode(long long ms);

}  // namespace visa
