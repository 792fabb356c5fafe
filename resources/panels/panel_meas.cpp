#include "resources/panels/build.h"
#include "resources/panels/panels.h"
#include "resources/quenda_uir.h"

namespace res::panels {

using namespace res::build;

ui::PanelDef PanelMeas() {
  namespace c = res::meas;
  auto p = Panel(kPanelMeas, "panelMeas", "Measurement", kPageWidth, kPageHeight);
  // The mode pages fill the nested tab control below its 30 px tab strip.
  p.controls = {
      Ring(c::kMode, "Measuring mode", kMargin, kMargin + CaptionWidth("Measuring mode"), 140,
           Items({{"Norm", 0}}), "cbMode"),
      Tab(c::kTab, 50, (kPageWidth - kModePageWidth) / 2, kModePageWidth,
          kModePageHeight + 30),
  };
  return p;
}

}  // namespace res::panels
