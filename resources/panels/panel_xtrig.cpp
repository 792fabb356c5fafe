/*
 * Builds the extended trigger dialog: two selections limited to 0-255, a lower and an upper level
 * as real numbers, and OK and Cancel.
 */
#include "resources/panels/build.h"
#include "resources/panels/panels.h"
#include "resources/quenda_uir.h"

namespace res::panels {

using namespace res::build;

ui::PanelDef PanelXTrig() {
  namespace c = res::xtrig;
  auto p = Panel(kPanelXTrig, "panelXTrig", "Extended trigger", 320, 180);
  // The selection captions are the longest, so one of them sets the shared edge.
  const int x = kMargin + CaptionWidth("Selection TRDE");
  p.controls = {
      Int(c::kTrde, "Selection TRDE", kMargin, x, 80, 0, 0, 255),
      Int(c::kTrdf, "Selection TRDF", kMargin + kRow, x, 80, 0, 0, 255),
      Real(c::kTrdl, "Lower level", kMargin + 2 * kRow, x, 80, 0.0, 3),
      Real(c::kTrdh, "Upper level", kMargin + 3 * kRow, x, 80, 0.0, 3),
      CornerButton(c::kOk, "OK", p, 1, "cbXtrigOK"),
      CornerButton(c::kCancel, "Cancel", p, 0, "cbXTrigCancel"),
  };
  return p;
}

}  // namespace res::panels
