/*
 * Builds the VARO8 transients page as a table, with a heading line and one row per channel.
 * Headings and fields take their left edges from the same column constants. The OR and AND boxes
 * of the eight rows share the callback cbAnd, so its handler has to tell them apart by control id.
 */
#include <string>

#include "resources/panels/build.h"
#include "resources/panels/panels.h"
#include "resources/quenda_uir.h"

namespace res::panels {

using namespace res::build;

ui::PanelDef PanelTransV8() {
  namespace c = res::trans_v8;
  auto p = Panel(kPanelTransV8, "panelTransV8", "Transients VARO8", kModePageWidth,
                 kModePageHeight);
  // A column begins 12 after the end of the field before it, from the source on: 184 + 110 + 12 =
  // 306. Widening a field means moving the columns to its right.
  constexpr int kOr = 96, kAnd = 140, kSrc = 184, kFun = 306, kLib = 428, kLia = 524,
                kDur = 620;
  p.controls = {
      Label(c::kHeadOr, "OR", kMargin, kOr),
      Label(c::kHeadAnd, "AND", kMargin, kAnd),
      Label(c::kHeadSrc, "Source", kMargin, kSrc),
      Label(c::kHeadFun, "Function", kMargin, kFun),
      Label(c::kHeadLib, "Level B", kMargin, kLib),
      Label(c::kHeadLia, "Level A", kMargin, kLia),
      Label(c::kHeadDur, "Duration / s", kMargin, kDur),
  };
  for (int k = 1; k <= 8; ++k) {
    const int top = 40 + kRow * (k - 1);
    std::vector<ui::ControlDef> row = {
        Label(c::ChannelLabel(k), "Channel " + std::to_string(k), top, kMargin, 72),
        Check(c::OrBox(k), "", top, kOr, 0, 0, "cbAnd"),
        Check(c::AndBox(k), "", top, kAnd, 0, 0, "cbAnd"),
        Ring(c::Src(k), "", top, kSrc, 110, {}),
        Ring(c::Fun(k), "", top, kFun, 110, Items({"0", "1", "2", "3"})),
        Real(c::Lib(k), "", top, kLib, 84, 0.0, 3),
        Real(c::Lia(k), "", top, kLia, 84, 0.0, 3),
        Real(c::Dur(k), "", top, kDur, 84, 0.0, 3),
    };
    Append(p, std::move(row), k <= 4);
  }
  return p;
}

}  // namespace res::panels
