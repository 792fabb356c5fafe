// Menu bars: item state, and the check marks that toolbar toggles mirror.
#include "shell/ui/model.h"

namespace ui {

// Flips only toggles that differ from `checked`, so a repeated call returns an empty list. One
// toolbar's items are visited in a row, so comparing with the last handle is enough to list each
// toolbar once.
std::vector<int> MirrorCheck(Ui::Impl& impl, int menu_bar, int item, bool checked) {
  std::vector<int> touched;
  for (auto& [handle, bar] : impl.toolbars) {
    if (bar.menu_bar != menu_bar) continue;
    for (ToolItemView& tool : bar.items)
      if (tool.kind == ToolKind::Toggle && tool.menu_item == item && tool.on != checked) {
        tool.on = checked;
        if (touched.empty() || touched.back() != handle) touched.push_back(handle);
      }
  }
  return touched;
}

int Ui::SetMenuAttr(int menu_bar, int item, MenuAttr attr, const Value& v) {
  // Filled under the lock and used after it is released, since the toolbar notifications must run
  // without `mu`. It stays empty unless Checked is set.
  std::vector<int> toolbars;
  {
    auto lock = impl_->Locked();
    MenuItemState* m = impl_->FindMenuItem(menu_bar, item);
    if (m == nullptr) return kErrBadMenu;
    if (attr == MenuAttr::Label) {
      const std::string* s = std::get_if<std::string>(&v);
      if (s == nullptr) return kErrBadValue;
      m->label = *s;
    } else {
      // Dimmed and Checked take a number, and anything other than zero means on.
      int i = 0;
      if (ToInt(v, &i) < 0) return kErrBadValue;
      if (attr == MenuAttr::Dimmed) {
        m->dimmed = i != 0;
      } else {
        m->checked = i != 0;
        toolbars = MirrorCheck(*impl_, menu_bar, item, m->checked);
      }
    }
  }
  impl_->NotifyMenu(menu_bar);
  for (int t : toolbars) impl_->NotifyToolbar(t);
  return kOk;
}

// Flags come back as the integers 1 and 0, which SetMenuAttr accepts again.
int Ui::GetMenuAttr(int menu_bar, int item, MenuAttr attr, Value* v) const {
  auto lock = impl_->Locked();
  const MenuItemState* m = impl_->FindMenuItem(menu_bar, item);
  if (m == nullptr) return kErrBadMenu;
  switch (attr) {
    case MenuAttr::Dimmed: *v = m->dimmed ? 1 : 0; break;
    case MenuAttr::Checked: *v = m->checked ? 1 : 0; break;
    case MenuAttr::Label: *v = m->label; break;
  }
  return kOk;
}

}  // namespace ui
