/*
 * Builds the dialog that holds the parameter pages, with one tab control and the OK and Cancel
 * buttons.
 */
#include "resources/panels/build.h"
#include "resources/panels/panels.h"
#include "resources/quenda_uir.h"

namespace res::panels {

using namespace res::build;

ui::PanelDef PanelPar2() {
  namespace c = res::par2;
  // The tab strip takes 30 px above the pages.
  auto p = Panel(kPanelPar2, "panelPar2", "Measurement parameters", kPageWidth + 40,
                     kPageHeight + 96);
  // The tab control is 530 high in a panel of 596, which keeps a strip free below it for the
  // buttons.
  p.controls = {
      Tab(c::kTab, kMargin, kMargin + 8, kPageWidth, kPageHeight + 30),
      CornerButton(c::kOk, "OK", p, 1, "cbPar2_OK"),
      CornerButton(c::kCancel, "Cancel", p, 0, "cbPar2_Cancel"),
  };
  return p;
}

}  // namespace res::panels
