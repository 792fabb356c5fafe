/*
 * Builds a small notice with one message line and no button, so the user has no control to dismiss
 * it.
 */
#include "resources/panels/build.h"
#include "resources/panels/panels.h"
#include "resources/quenda_uir.h"

namespace res::panels {

using namespace res::build;

ui::PanelDef PanelWait() {
  auto p = Panel(kPanelWait, "panelWait", "Please wait", 340, 64);
  p.controls = {
      Label(res::wait::kMessage, "Reading the samples from the VARO ...", 22, kMargin,
            340 - 2 * kMargin),
  };
  return p;
}

}  // namespace res::panels
