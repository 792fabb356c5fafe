/*
 * Builds the summary of the transient settings through the same TextPanel helper, with its own
 * titles and control ids.
 */
#include "resources/panels/build.h"
#include "resources/panels/panels.h"
#include "resources/quenda_uir.h"

namespace res::panels {

ui::PanelDef PanelTransParam() {
  return build::TextPanel(kPanelTransParam, "panelTransParam", "Transient parameters",
                          "Transient settings", trans_param::kText, trans_param::kOk);
}

}  // namespace res::panels
