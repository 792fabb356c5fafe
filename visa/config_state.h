#pragma once
// The process-wide settings behind visa_config.h, shared by the resolver and the API.

#include <mutex>
#include <optional>
#include <string>

#include "base/clock.h"
#include "visa/alias_file.h"

namespace visa {

struct ConfigState {
  std::mutex mutex;
  base::Clock* clock = nullptr;          // null: the system clock
  std::optional<AliasFile> fixed;        // set by LoadAliasFile / LoadAliasText
  AliasFile searched;                    // the visa.conf found by the last refresh
  std::string device_dir = "/dev";
};

ConfigState& Config();

}  // namespace visa
