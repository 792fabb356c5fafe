/*
 * Builds the status notice by handing its titles and its text and OK ids to the shared TextPanel
 * helper.
 */
#include "resources/panels/build.h"
#include "resources/panels/panels.h"
#include "resources/quenda_uir.h"

namespace res::panels {

ui::PanelDef PanelStatus() {
  return build::TextPanel(kPanelStatus, "panelStatus", "Status", "Status", status::kText,
                          status::kOk);
}

}  // namespace res::panels
