#pragma once
// The program's one driver object, made on first use by discovery, the instrument
// search or the session, whose own messages ("Answer to %s", "Cannot clear device")
// reach the operator as popups.

#include "driver/ortellVAROX.h"
#include "shell/ui/ui.h"
#include "state/state.h"

namespace config {

driver::ortellVAROX& Analyzer(ui::Ui& ui, state::State& s);

}  // namespace config
