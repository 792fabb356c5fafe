/*
 * Builds the flicker mode page: one frame with the length of a short-term observation in minutes
 * and seconds, and the number of observation periods, which cannot go below 1.
 */
#include "resources/panels/build.h"
#include "resources/panels/panels.h"
#include "resources/quenda_uir.h"

namespace res::panels {

using namespace res::build;

ui::PanelDef PanelMeasF() {
  namespace c = res::meas_f;
  auto p = Panel(kPanelMeasF, "panelMeasF", "Flicker", kModePageWidth, kModePageHeight);
  // The longest caption sets the left edge that the three inputs share.
  const int x = kMargin + 10 + CaptionWidth("Observation periods");
  p.controls = {
      Frame(c::kFrameTime, "Short-term observation", kMargin, kMargin, 300, 124),
      Int(c::kMinutes, "Minutes", kMargin + 28, x, 60, 10, 0, 999),
      Int(c::kSeconds, "Seconds", kMargin + 56, x, 60, 0, 0, 59),
      Int(c::kPeriods, "Observation periods", kMargin + 84, x, 60, 12, 1, 999),
  };
  return p;
}

}  // namespace res::panels
