/*
 * Builds a small 360 by 100 prompt with one message and an OK button, which CornerButton places
 * from the size already stored in p.
 */
#include "resources/panels/build.h"
#include "resources/panels/panels.h"
#include "resources/quenda_uir.h"

namespace res::panels {

using namespace res::build;

ui::PanelDef PanelContinue() {
  namespace c = res::continue_panel;
  auto p = Panel(kPanelContinue, "panelContinue", "Continue", 360, 100);
  p.controls = {
      Label(c::kMessage, "Press OK to continue.", kMargin + 8, kMargin, 360 - 2 * kMargin),
      CornerButton(c::kOk, "OK", p, 0, "cbOK"),
  };
  return p;
}

}  // namespace res::panels
