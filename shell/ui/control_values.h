#pragma once
// Short forms of the control reads and attribute changes the panels' handlers make
// most: a value that cannot be read gives the fallback.

#include <string>
#include <vector>

#include "shell/ui/ui.h"

namespace ui {

/// The control's value as an integer; `fallback` when it cannot be read.
inline int GetI(Ui& ui, int panel, int control, int fallback = 0) {
  int v = fallback;
  ui.GetInt(panel, control, &v);
  return v;
}
/// The control's value as a 32-bit float; 0 when it cannot be read.
inline float GetF(Ui& ui, int panel, int control) {
  double v = 0;
  ui.GetDouble(panel, control, &v);
  return static_cast<float>(v);
}
/// The control's text; empty when it cannot be read.
inline std::string GetS(Ui& ui, int panel, int control) {
  std::string v;
  ui.GetString(panel, control, &v);
  return v;
}

inline void Show(Ui& ui, int panel, int control, bool visible) {
  ui.SetAttr(panel, control, Attr::Visible, visible ? 1 : 0);
}
inline void Dim(Ui& ui, int panel, const std::vector<int>& controls, bool dimmed) {
  ui.SetAttrOnList(panel, controls, Attr::Dimmed, dimmed ? 1 : 0);
}

/// Replaces a ring's items by `items` (each with a label and a value).
template <class Items>
void FillRing(Ui& ui, int panel, int ring, const Items& items) {
  ui.ClearList(panel, ring);
  for (const auto& item : items) ui.InsertItem(panel, ring, -1, item.label, item.value);
}

}  // namespace ui
