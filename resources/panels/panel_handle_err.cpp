/*
 * Builds the error dialog, a fixed message above an OK button; the panel has its own callback
 * besides the one on the button.
 */
#include "resources/panels/build.h"
#include "resources/panels/panels.h"
#include "resources/quenda_uir.h"

namespace res::panels {

using namespace res::build;

ui::PanelDef PanelHandleERR() {
  namespace c = res::error;
  auto p = Panel(kPanelError, "panelHandleERR", "Error", 460, 110);
  p.callback = "CALLPANELERROR";
  p.controls = {
      Label(c::kMessage, "The analyzer did not accept a command.",
            kMargin + 8, kMargin, 460 - 2 * kMargin),
      CornerButton(c::kOk, "OK", p, 0, "cbOK"),
  };
  return p;
}

}  // namespace res::panels
