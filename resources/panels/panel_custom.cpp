/*
 * Builds a page filled by a single editable formula box, with no buttons of its own.
 */
#include "resources/panels/build.h"
#include "resources/panels/panels.h"
#include "resources/quenda_uir.h"

namespace res::panels {

using namespace res::build;

ui::PanelDef PanelCustom() {
  namespace c = res::custom;
  auto p = Panel(kPanelCustom, "panelCustom", "Formula", kPageWidth, kPageHeight);
  // Leaves 18 px for the caption, which is drawn above the box.
  const int top = kMargin + kCaptionHeight;
  p.controls = {
      TextBox(c::kFormula, "Formula, one line per definition", top, kMargin,
              kPageWidth - 2 * kMargin, kPageHeight - top - kMargin),
  };
  return p;
}

}  // namespace res::panels
