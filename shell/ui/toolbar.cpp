// The toolbar: positions from 1, separators included; buttons repeat menu items.
#include "shell/ui/model.h"

namespace ui {

// Builds toolbars whose tools stand for menu items, and keeps toggles and check marks in step.
// CreateToolbar comes first, because InsertToolItem looks each tool's item up in the menu bar
// bound there; DisplayToolbar then makes the bar visible. Changes are made under the lock, and the
// handles needed for notifying are used after it is released.
int Ui::CreateToolbar(int panel, int menu_bar) {
  int handle = 0;
  {
    auto lock = impl_->Locked();
    PanelState* p = impl_->FindPanel(panel);
    if (p == nullptr) return kErrBadPanel;
    // 0 skips the check and leaves the toolbar without a menu bar.
    if (menu_bar != 0 && impl_->menu_bars.count(menu_bar) == 0) return kErrBadMenu;
    handle = impl_->next_toolbar++;
    ToolbarState bar;
    bar.handle = handle;
    bar.panel = panel;
    bar.menu_bar = menu_bar;
    impl_->toolbars[handle] = std::move(bar);
    // A panel holds one toolbar handle, so a later call replaces it.
    p->toolbar = handle;
  }
  impl_->NotifyPanel(panel);
  return handle;
}

// Call with the model lock held, and drop the pointers before releasing it: they point into the
// toolbar map and its item vector. *bar is already set when only the position is wrong.
int FindTool(Ui::Impl& impl, int toolbar, int position, ToolbarState** bar,
             ToolItemView** tool) {
  auto it = impl.toolbars.find(toolbar);
  if (it == impl.toolbars.end()) return kErrBadMenu;
  *bar = &it->second;
  if (position < 1 || position > static_cast<int>(it->second.items.size())) return kErrBadIndex;
  *tool = &it->second.items[position - 1];
  return kOk;
}

int Ui::InsertToolItem(int toolbar, int position, ToolKind kind, const std::string& tooltip,
                       const std::string& icon_path, int menu_item) {
  {
    auto lock = impl_->Locked();
    auto it = impl_->toolbars.find(toolbar);
    if (it == impl_->toolbars.end()) return kErrBadMenu;
    ToolbarState& bar = it->second;
    const int count = static_cast<int>(bar.items.size());
    if (position == -1) position = count + 1;
    // One past the end is allowed here, unlike in FindTool: a bar of three tools accepts 1 to 4.
    if (position < 1 || position > count + 1) return kErrBadIndex;
    ToolItemView tool;
    tool.kind = kind;
    // Separators ignore tooltip, icon and menu item, and need no menu entry to exist.
    if (kind != ToolKind::Separator) {
      tool.tooltip = tooltip;
      tool.icon_path = icon_path;
      tool.menu_item = menu_item;
      const MenuItemState* m = impl_->FindMenuItem(bar.menu_bar, menu_item);
      // Returns before the insertion, so an unknown item leaves the bar unchanged.
      if (m == nullptr) return kErrBadMenu;
      // A toggle starts out showing its item's check mark; a plain button starts off.
      tool.on = kind == ToolKind::Toggle && m->checked;
    }
    // Inserting X at position 2 of A B C gives A X B C, so the positions of B and C grow by one.
    bar.items.insert(bar.items.begin() + (position - 1), std::move(tool));
  }
  impl_->NotifyToolbar(toolbar);
  return kOk;
}

int Ui::SetToolItemDimmed(int toolbar, int position, bool dimmed) {
  {
    auto lock = impl_->Locked();
    ToolbarState* bar = nullptr;
    ToolItemView* tool = nullptr;
    if (int rc = FindTool(*impl_, toolbar, position, &bar, &tool); rc < 0) return rc;
    tool->dimmed = dimmed;
  }
  impl_->NotifyToolbar(toolbar);
  return kOk;
}

int Ui::GetToolItemDimmed(int toolbar, int position, bool* dimmed) const {
  auto lock = impl_->Locked();
  ToolbarState* bar = nullptr;
  ToolItemView* tool = nullptr;
  if (int rc = FindTool(*impl_, toolbar, position, &bar, &tool); rc < 0) return rc;
  *dimmed = tool->dimmed;
  return kOk;
}

int Ui::SetToolItemOn(int toolbar, int position, bool on) {
  int menu_bar = 0;
  std::vector<int> toolbars;
  {
    auto lock = impl_->Locked();
    ToolbarState* bar = nullptr;
    ToolItemView* tool = nullptr;
    if (int rc = FindTool(*impl_, toolbar, position, &bar, &tool); rc < 0) return rc;
    // Buttons and separators have no on state to set.
    if (tool->kind != ToolKind::Toggle) return kErrBadAttribute;
    tool->on = on;
    // The menu item's check mark and the toggle show one state.
    menu_bar = bar->menu_bar;
    // Without a matching menu item the toggle still switches, but no check mark or other toolbar
    // follows.
    if (MenuItemState* m = impl_->FindMenuItem(menu_bar, tool->menu_item)) {
      m->checked = on;
      toolbars = MirrorCheck(*impl_, menu_bar, tool->menu_item, on);
    }
  }
  impl_->NotifyToolbar(toolbar);
  if (menu_bar != 0) impl_->NotifyMenu(menu_bar);
  // The toolbar that was changed has already been notified above, so it is skipped here.
  for (int t : toolbars)
    if (t != toolbar) impl_->NotifyToolbar(t);
  return kOk;
}

int Ui::DisplayToolbar(int toolbar) {
  {
    auto lock = impl_->Locked();
    auto it = impl_->toolbars.find(toolbar);
    if (it == impl_->toolbars.end()) return kErrBadMenu;
    it->second.visible = true;
  }
  impl_->NotifyToolbar(toolbar);
  return kOk;
}

}  // namespace ui
