/*
 * Builds the transients page for analyzers with up to two groups. Two lines on top take the
 * recording time, pre-trigger share, wiring and duration; below them each group gets a frame with
 * its trigger source, levels and input settings. Two lines of seven numbered boxes at the foot of
 * the frame form the OR and AND conditions.
 */
#include <string>

#include "resources/panels/build.h"
#include "resources/panels/panels.h"
#include "resources/quenda_uir.h"

namespace res::panels {

using namespace res::build;

ui::PanelDef PanelMeasT() {
  namespace c = res::meas_t;
  auto p = Panel(kPanelMeasT, "panelMeasT", "Transients", kModePageWidth, kModePageHeight);
  Row r1{kMargin, kMargin};
  Row r2{kMargin + kRow, kMargin};
  // The controls are built at 0, 0 and placed by the Row they pass through. A braced list is
  // evaluated from left to right, so the order of the entries is the order on the line, and
  // swapping two r1 calls swaps their places.
  p.controls = {
      r1(Real(c::kRec, "Recording time / s", 0, 0, 80, 1.0, 3)),
      r1.Skip(24)(Int(c::kPre, "Pre-trigger / %", 0, 0, 60, 10, 0, 100)),
      r2(Ring(c::kWire, "Wiring", 0, 0, 170, {}, "cbWiringTr")),
      r2.Skip(24)(Real(c::kDur, "Duration / s", 0, 0, 80, 0.0, 3)),
  };
  const int frame_w = (kModePageWidth - 2 * kMargin - kSpacing) / 2;
  for (int g = 0; g < 2; ++g) {
    const int top = 84;
    const int left = kMargin + g * (frame_w + kSpacing);
    const int lx = left + 10 + CaptionWidth("Level A");
    const int rx = left + 172 + CaptionWidth("Coupling");
    std::vector<ui::ControlDef> group = {
        Frame(c::GroupLabel(g), g == 0 ? "Trigger condition, group A"
                                       : "Trigger condition, group B",
              top, left, frame_w, 236),
        Ring(c::Src(g), "Source", top + 26, lx, 90,
             Items({{"i", 5}, {"u", 6}, {"p", 7}}), {}),
        Real(c::Lia(g), "Level A", top + 54, lx, 90, 0.0, 3),
        Real(c::Lib(g), "Level B", top + 82, lx, 90, 0.0, 3),
        Real(c::Du(g), "dU", top + 110, lx, 90, 0.0, 3),
        Real(c::Dt(g), "dt", top + 138, lx, 90, 0.0, 6),
        Int(c::Dx(g), "dx", top + 26, rx, 60, 0, 0, 9999),
        Ring(c::Coupl(g), "Coupling", top + 54, rx, 96, {}),
        Ring(c::Sync(g), "Sync", top + 82, rx, 96,
             Items({{"U", 2}, {"I", 3}, {"X", 4}, {"E", 5}, {"L", 0}})),
        Ring(c::Filt(g), "Filter", top + 110, rx, 96, {}),
        Label(c::OrLabel(g), "OR", top + 172, left + 10, 40),
        Label(c::AndLabel(g), "AND", top + 200, left + 10, 40),
    };
    // The captions run from 1 to 7 while the ids use j from 0 to 6. For g = 1 and j = 6 the OR box
    // reads "7", has id 140 + 10 + 6 = 156 and sits at left + 296.
    for (int j = 0; j < 7; ++j) {
      const std::string bit = std::to_string(j + 1);
      group.push_back(Check(c::OrBox(g, j), bit, top + 172, left + 56 + 40 * j, 0, 0));
      group.push_back(Check(c::AndBox(g, j), bit, top + 200, left + 56 + 40 * j, 0, 0));
    }
    Append(p, std::move(group));
  }
  return p;
}

}  // namespace res::panels
