/*
 * Builds the page for eight analog inputs and eight outputs as two frames side by side, each with
 * a bank for 1-4 and a bank for 5-8. The frames and the four bank switches go in first; a loop
 * then adds one row per number, whose input half and output half share a top. The ids come from
 * functions in res::io that count from 1, so the loop does too.
 */
#include <string>

#include "resources/panels/build.h"
#include "resources/panels/panels.h"
#include "resources/quenda_uir.h"

namespace res::panels {

using namespace res::build;

ui::PanelDef PanelIO() {
  namespace c = res::io;
  auto p = Panel(kPanelIO, "panelIO", "Analog inputs and outputs", kPageWidth, kPageHeight);
  constexpr int kInW = 292;
  constexpr int kOutLeft = kMargin + kInW + kSpacing;
  constexpr int kOutW = kPageWidth - kOutLeft - kMargin;
  p.controls = {
      Frame(c::kInputsCaption, "Analog inputs", kMargin, kMargin, kInW, 340),
      Frame(c::kOutputsCaption, "Analog outputs", kMargin, kOutLeft, kOutW, 340),
      Check(c::kGroup1, "Inputs and outputs 1-4", 38, kMargin + 10, 0, 0, "cbGroup1"),
      Check(c::kGroup2, "Inputs and outputs 5-8", 190, kMargin + 10, 0, 0, "cbGroup1_2"),
      Check(c::kOGroup1, "Outputs 1-4", 38, kOutLeft + 10, 0, 0, "cbOGroup1"),
      Check(c::kOGroup2, "Outputs 5-8", 190, kOutLeft + 10, 0, 0, "cbOGroup2"),
  };
  for (int i = 1; i <= 8; ++i) {
    // Rows 1-4 count down from 66 and rows 5-8 from 218, just below the bank switches at 38 and
    // 190. For i = 6 this gives 218 + kRow * 1.
    const int top = (i <= 4 ? 66 : 218) + kRow * ((i - 1) % 4);
    const std::string n = std::to_string(i);
    Row in{top, kMargin + 10};
    Row out{top, kOutLeft + 10};
    const std::vector<ui::ControlDef> row = {
        in(Label(c::InLabel(i), "Input " + n, 0, 0, 60)),
        in(Real(c::InZero(i), "Low", 0, 0, 64, 0.0, 3)),
        in(Real(c::InFs(i), "High", 0, 0, 64, 10.0, 3)),
        out(Label(c::OutLabel(i), "Output " + n, 0, 0, 66)),
        out(Real(c::OutZero(i), "Low", 0, 0, 64, 0.0, 3)),
        out(Real(c::OutFs(i), "High", 0, 0, 64, 10.0, 3)),
        out(Text(c::OutVal(i), "Value", 0, 0, 80, " Utrms:" + n)),
    };
    for (auto ctl : row) {
      // Both groups start switched off; their handlers undim the rows.
      if (ctl.kind != ui::ControlKind::Label) ctl.dimmed = true;
      p.controls.push_back(std::move(ctl));
    }
  }
  return p;
}

}  // namespace res::panels
