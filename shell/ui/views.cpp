// Read-only snapshots for front ends and tests.
#include <algorithm>

#include "shell/ui/model.h"

namespace ui {

// Without Full detail the snapshot omits only the text lines. Everything it holds is copied from
// the control, so callers need the model lock only while it is built.
ControlView MakeControlView(const CtrlState& c, ViewDetail detail) {
  ControlView v;
  v.id = c.id;
  v.kind = c.kind;
  v.label = c.label;
  v.tooltip = c.tooltip;
  v.top = c.top;
  v.left = c.left;
  v.width = c.width;
  v.height = c.height;
  v.dimmed = c.dimmed;
  v.visible = c.visible;
  v.indicator = c.indicator;
  v.check_mode = c.check_mode;
  v.has_callback = static_cast<bool>(c.callback);
  v.frame_colour = c.frame_colour;
  v.text_colour = c.text_colour;
  v.on_colour = c.on_colour;
  // A list box with an active item reports that item's value: active_index 2 gives items[2].value,
  // while -1 falls back to c.value. A non-negative active_index must be a valid position in items.
  v.value = c.kind == ControlKind::ListBox && c.active_index >= 0 ? c.items[c.active_index].value
                                                                  : c.value;
  v.items = c.items;
  v.active_index = c.active_index;
  // At other detail levels v.lines stays empty even if the control holds text, so an empty list
  // does not prove there is none. text_revision is copied either way.
  if (detail == ViewDetail::Full) v.lines.assign(c.lines.begin(), c.lines.end());
  v.text_revision = c.journal.revision;
  v.plots = c.plots;
  for (const auto& t : c.traces) v.traces.emplace_back(t.begin(), t.end());
  v.x_label = c.x_label;
  v.y_log = c.y_log;
  v.y_label = c.y_label;
  v.min = c.min;
  v.max = c.max;
  v.increment = c.increment;
  v.precision = c.precision;
  v.off_text = c.off_text;
  v.on_text = c.on_text;
  v.tab_pages = c.tab_pages;
  v.active_tab = c.active_tab;
  v.tab_dimmed = c.tab_dimmed;
  v.tab_hidden = c.tab_hidden;
  v.tab_labels = c.tab_labels;
  v.x_autoscale = c.x_axis.autoscale;
  v.y_autoscale = c.y_axis.autoscale;
  v.x_min = c.x_axis.min;
  v.x_max = c.x_axis.max;
  v.y_min = c.y_axis.min;
  v.y_max = c.y_axis.max;
  v.tab_stops = c.tab_stops;
  v.max_lines = c.max_lines;
  v.timer_interval = c.timer_interval;
  v.timer_enabled = c.timer_enabled;
  v.points_per_screen = c.points_per_screen;
  return v;
}

namespace {

// Calls itself for each submenu, so the view repeats the whole tree in the same order; an item
// without children ends the recursion.
MenuItemView MakeMenuView(const MenuItemState& m) {
  MenuItemView v;
  v.id = m.id;
  v.label = m.label;
  v.separator = m.separator;
  v.checkable = m.checkable;
  v.checked = m.checked;
  v.dimmed = m.dimmed;
  for (const MenuItemState& child : m.items) v.items.push_back(MakeMenuView(child));
  return v;
}

}  // namespace

std::optional<PanelView> Ui::ViewPanel(int panel) const {
  // Held until the return value is built, so the pointer from FindPanel stays usable and all
  // fields show the same moment.
  auto lock = impl_->Locked();
  const PanelState* p = impl_->FindPanel(panel);
  if (p == nullptr) return std::nullopt;
  PanelView v;
  v.handle = p->handle;
  v.parent = p->parent;
  v.name = p->name;
  v.title = p->title;
  v.top = p->top;
  v.left = p->left;
  v.width = p->width;
  v.height = p->height;
  v.visible = p->visible;
  v.dimmed = p->dimmed;
  const auto& stack = impl_->popups;
  // Derived, not stored in the panel: it is true wherever the handle sits on the popup stack, not
  // just for the top entry.
  v.popup = std::find(stack.begin(), stack.end(), panel) != stack.end();
  v.frame_visible = p->frame_visible;
  v.menu_bar = p->menu_bar;
  v.toolbar = p->toolbar;
  v.active_control = p->active_control;
  v.focus_asked = p->focus_asked;
  v.has_callback = static_cast<bool>(p->callback);
  // Passes no detail, so the default in the declaration decides whether these controls carry their
  // lines.
  for (const CtrlState& c : p->controls) v.controls.push_back(MakeControlView(c));
  return v;
}

std::optional<ControlView> Ui::ViewControl(int panel, int control, ViewDetail detail) const {
  auto lock = impl_->Locked();
  const CtrlState* c = nullptr;
  // A negative result means the lookup failed; c may be dereferenced only after this test. The
  // caller cannot tell from nullopt whether the panel or the control was unknown.
  if (impl_->Find(panel, control, &c) < 0) return std::nullopt;
  return MakeControlView(*c, detail);
}

std::optional<MenuBarView> Ui::ViewMenuBar(int menu_bar) const {
  auto lock = impl_->Locked();
  auto it = impl_->menu_bars.find(menu_bar);
  if (it == impl_->menu_bars.end()) return std::nullopt;
  MenuBarView v;
  v.handle = it->second.handle;
  v.panel = it->second.panel;
  for (const MenuItemState& m : it->second.menus) v.menus.push_back(MakeMenuView(m));
  return v;
}

std::optional<ToolbarView> Ui::ViewToolbar(int toolbar) const {
  auto lock = impl_->Locked();
  auto it = impl_->toolbars.find(toolbar);
  if (it == impl_->toolbars.end()) return std::nullopt;
  const ToolbarState& t = it->second;
  // The braces fill ToolbarView by position, so this list must follow the order of its members.
  return ToolbarView{t.handle, t.panel, t.menu_bar, t.visible, t.items};
}

std::optional<ProgressView> Ui::ViewProgress(int dialog) const {
  auto lock = impl_->Locked();
  auto it = impl_->progress.find(dialog);
  if (it == impl_->progress.end()) return std::nullopt;
  // The optional is filled before the lock is released, so the caller gets a copy of its own.
  return it->second;
}

StdioView Ui::ViewStdio() const {
  auto lock = impl_->Locked();
  const StdioState& s = impl_->stdio;
  StdioView v;
  v.visible = s.visible;
  v.max_lines = s.max_lines;
  v.bring_to_front = s.bring_to_front;
  v.line_numbers = s.line_numbers;
  v.left = s.left;
  v.top = s.top;
  v.lines.assign(s.lines.begin(), s.lines.end());
  return v;
}

std::vector<int> Ui::Panels() const {
  auto lock = impl_->Locked();
  std::vector<int> handles;
  // Handles come out in the map's iteration order, which need not be the order on screen.
  for (const auto& [h, p] : impl_->panels) handles.push_back(h);
  return handles;
}

std::vector<int> Ui::PopupStack() const {
  auto lock = impl_->Locked();
  return impl_->popups;
}

}  // namespace ui
