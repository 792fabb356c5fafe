#pragma once
// The program's one driver object, made on first use, whose own messages ("Answer to
// %s", "Cannot clear device") reach the operator as popups.

#include "driver/ortellVAROX.h"
#include "shell/ui/ui.h"
#include "state/state.h"

namespace state {

driver::ortellVAROX& Analyzer(ui::Ui& ui, State& s);

}  // namespace state
