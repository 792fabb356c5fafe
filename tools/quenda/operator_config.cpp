/*
 * Names the panels, controls and menu handed to the operator view, as one value built afresh on
 * each call, with the six charts appended in plot order, 1 to 6.
 */
#include "tools/quenda/operator_config.h"

#include "resources/quenda_uir.h"

namespace quenda_desktop {

qtui::OperatorViewConfig OperatorConfig() {
  qtui::OperatorViewConfig c;
  c.main_panel = "panelHandle";
  c.data_table = res::main_panel::kDataTable;
  c.plot_panel = "panelGraph";
  for (int plot = 1; plot <= 6; ++plot) c.charts.push_back(res::graph::Chart(plot));
  namespace ss = res::start_stop;
  c.limits = {"panelStartStop", ss::kDurationSwitch, ss::kDuration, ss::kDateSwitch,
              ss::kStartDate,   ss::kStartTime,      ss::kStopDate, ss::kStopTime};
  c.connection_lamp = res::main_panel::kConnectionLed;
  c.review_menu = res::menu::kConfigMenu;
  return c;
}

}  // namespace quenda_desktop
