/*
 * Builds the page for harmonics up to 99: two wiring rings on top and four group frames in a
 * two-by-two grid below. The loop makes the same set of controls for each group and gives it ids
 * through the functions in res::meas_h100. The second wiring ring and the filter, SCPL and trigger
 * fields start hidden.
 */
#include "resources/panels/build.h"
#include "resources/panels/panels.h"
#include "resources/quenda_uir.h"

namespace res::panels {

using namespace res::build;

ui::PanelDef PanelMeasH100() {
  namespace c = res::meas_h100;
  auto p = Panel(kPanelMeasH100, "panelMeasH100", "Harmonics to 99", kModePageWidth,
                 kModePageHeight);
  const int x = kMargin + CaptionWidth("Wiring 5-8");
  p.controls = {
      Ring(c::kWire, "Wiring 1-4", kMargin, x, 170, {}, "cbWiring100"),
      Hidden(Ring(c::kWire2, "Wiring 5-8", kMargin + kRow, x, 170, {}, "cbWiring100")),
  };
  // Two frames, the gap between them and both margins fill the page width.
  const int frame_w = (kModePageWidth - 2 * kMargin - kSpacing) / 2;
  for (int g = 0; g < 4; ++g) {
    // g / 2 picks the line and g % 2 the column: g = 3 lands at top 236 in the right column and
    // ends at 376, inside the page height of 408.
    const int top = 76 + (g / 2) * 160;
    const int left = kMargin + (g % 2) * (frame_w + kSpacing);
    const int lx = left + 10 + CaptionWidth("Coupling");
    const int rx = left + 180 + CaptionWidth("TRGA");
    // Filter, scope coupling and trigger settings exist on the VARO8 only.
    std::vector<ui::ControlDef> group = {
        Frame(c::GroupLabel(g), GroupName(g), top, left, frame_w, 140),
        Ring(c::Coupl(g), "Coupling", top + 26, lx, 96, {}),
        Ring(c::Sync(g), "Sync", top + 54, lx, 96,
             Items({{"U", 2}, {"I", 3}, {"X", 4}, {"E", 5}, {"L", 0}})),
        Int(c::Fdiv(g), "FDIV", top + 82, lx, 60, 1, 1, 99),
        Hidden(Ring(c::Filt(g), "Filter", top + 110, lx, 96, {})),
        Hidden(Int(c::Scpl(g), "SCPL", top + 26, rx, 60, 0, 0, 99)),
        Hidden(Int(c::Trga(g), "TRGA", top + 54, rx, 60, 0, 0, 99)),
        Hidden(Int(c::Trgp(g), "TRGP", top + 82, rx, 60, 0, 0, 99)),
        Hidden(Int(c::Trgt(g), "TRGT", top + 110, rx, 60, 0, 0, 99)),
    };
    Append(p, std::move(group), g < 2);
  }
  return p;
}

}  // namespace res::panels
