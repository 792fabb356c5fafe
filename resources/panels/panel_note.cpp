#include "resources/panels/build.h"
#include "resources/panels/panels.h"
#include "resources/quenda_uir.h"

namespace res::panels {

using namespace res::build;

ui::PanelDef PanelNote() {
  namespace c = res::note;
  auto p = Panel(kPanelNote, "panelNote", "Notebook", 640, 480);
  p.callback = "cbPanelNote";  // the window manager's close hides it
  p.controls = {
      // The label shows the notebook file's name once there is one.
      TextBox(c::kText, "Notebook", kMargin + kCaptionHeight, kMargin, 640 - 2 * kMargin,
              400),
      CornerButton(c::kOk, "OK", p, 0, "cbNoteOK"),
  };
  return p;
}

}  // namespace res::panels
