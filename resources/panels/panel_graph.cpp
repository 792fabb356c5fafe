/*
 * Builds the plot window: six strip charts in three rows of two, with a Close button below them.
 */
#include <string>

#include "resources/panels/build.h"
#include "resources/panels/panels.h"
#include "resources/quenda_uir.h"

namespace res::panels {

using namespace res::build;

ui::PanelDef PanelGraph() {
  namespace c = res::graph;
  auto p = Panel(kPanelGraph, "panelGraph", "Plots", 1000, 690);
  p.callback = "cbPanelGraph";
  constexpr int kW = (1000 - 3 * kMargin) / 2, kH = 180;
  for (int plot = 1; plot <= 6; ++plot) {
    // Plots count from 1, so they are shifted before splitting: plot 4 gives row 1, column 1,
    // which lands at top 242 and left 506.
    const int row = (plot - 1) / 2, col = (plot - 1) % 2;
    p.controls.push_back(Strip(c::Chart(plot), c::ChartLabel(plot),
                               kMargin + kCaptionHeight + row * (kH + kCaptionHeight + 14),
                               kMargin + col * (kW + kMargin), kW, kH, "cbGraph"));
  }
  p.controls.push_back(CornerButton(c::kClose, "Close", p, 0, "cbHideGraph"));
  return p;
}

}  // namespace res::panels
