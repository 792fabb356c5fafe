#pragma once
// Short forms of the panel calls the start page and the adapted panels make most.

#include "shell/ui/ui.h"

namespace logger {

/// The control's value as an integer; 0 when it cannot be read.
inline int GetI(ui::Ui& ui, int panel, int control) {
  int v = 0;
  ui.GetInt(panel, control, &v);
  return v;
}

inline void Show(ui::Ui& ui, int panel, int control, bool visible) {
  ui.SetAttr(panel, control, ui::Attr::Visible, visible ? 1 : 0);
}

}  // namespace logger
