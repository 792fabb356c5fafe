/*
 * Builds the captured-data dialog: two check lists on the left for signals and channels, and start
 * and stop times on the right. The second group's fields and the Retrieve button are defined from
 * the start but hidden, so showing them needs no new layout.
 */
#include "resources/panels/build.h"
#include "resources/panels/panels.h"
#include "resources/quenda_uir.h"

namespace res::panels {

using namespace res::build;

ui::PanelDef PanelDAvail() {
  namespace c = res::davail;
  auto p = Panel(kPanelDAvail, "panelDAvail", "Captured data", 470, 300);
  const int top = kMargin + kCaptionHeight;
  constexpr int kRight = 316;
  // A numeric's left is its input box, so the caption width is added: 316 + 41 = 357. Stop shares
  // this x, keeping both boxes aligned although its caption is shorter.
  const int x = kRight + CaptionWidth("Start");
  p.controls = {
      List(c::kSignalList, "Signals", top, kMargin, 140, 190, {}, true),
      List(c::kChannelList, "Channels", top, kMargin + 140 + kSpacing, 140, 190, {}, true),
      Label(c::kLabelA, "Group A window / s", top, kRight),
      Real(c::kStartA, "Start", top + kRow, x, 90, 0.0, 4),
      Real(c::kStopA, "Stop", top + 2 * kRow, x, 90, 0.0, 4),
      Hidden(Label(c::kLabelB, "Group B window / s", top + 3 * kRow + 8, kRight)),
      Hidden(Real(c::kStartB, "Start", top + 4 * kRow + 8, x, 90, 0.0, 4)),
      Hidden(Real(c::kStopB, "Stop", top + 5 * kRow + 8, x, 90, 0.0, 4)),
      Hidden(Label(c::kLabelB2, "(second group)", top + 6 * kRow + 8, kRight)),
      // Retrieval on request exists in step operation only.
      Hidden(CornerButton(c::kRetrieve, "Retrieve", p, 1, "CALLGETDATA")),
      CornerButton(c::kConfirm, "OK", p, 0, "cbConfirm"),
  };
  return p;
}

}  // namespace res::panels
