#pragma once
// Which of the program's controls feed the operator's view around its panels: the main
// panel's data table, the plot panel's six strip charts and the start/stop page's limits.

#include "shell/qt/operator_view.h"

namespace quenda_desktop {

qtui::OperatorViewConfig OperatorConfig();

}  // namespace quenda_desktop
