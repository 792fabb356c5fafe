#pragma once
// From a resource name to an open backend: the alias in force, else the default serial
// map, the GPIB library or a socket. Failures carry the reason for viStatusDesc.

#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "visa/alias_file.h"
#include "visa/backend.h"
#include "visa/resource_name.h"

namespace visa {

/// Re-reads visa.conf unless an explicit file or text is in force.
void RefreshAliases();
/// The aliases in force (a copy: the file may be re-read by another thread).
AliasFile CurrentAliases();

/// Opens the backend of `name`; `connect_deadline` bounds socket connects.
std::unique_ptr<Backend> OpenBackend(const ResourceName& name, base::Clock& clock, TimePoint connect_deadline,
                                     ViStatus* status, std::string* why);

/// Every resource name viFindRsrc offers, canonical and without repeats.
std::vector<std::string> KnownResources();

/// The alias target for `name`, empty when it has none.
std::string AliasTarget(const ResourceName& name);

}  // namespace visa
