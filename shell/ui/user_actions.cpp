// Operator actions: what a front end feeds back, turned into the events a toolkit gives.
// Each runs on the UI thread (marshalled there when called from elsewhere).
#include "shell/ui/model.h"

namespace ui {

namespace {

/// Whether the operator can act on the control now (mu held).
int CheckInput(Ui::Impl& impl, int panel, int control, CtrlState** out) {
  // The panel is tested before the control, so a blocked panel reports its own error whether or
  // not the control exists.
  if (int rc = impl.InputAllowed(panel); rc < 0) return rc;
  if (int rc = impl.Find(panel, control, out); rc < 0) return rc;
  // A control that is dimmed or not visible is found but refused. On kOk, *out points into shared
  // state and may be used only while the caller still holds the lock.
  if ((*out)->dimmed || !(*out)->visible) return kErrBlocked;
  return kOk;
}

/// Delivers the events in order; a Commit first ends the waits on this control.
void Send(Ui::Impl& impl, int panel, int control, std::initializer_list<Event> events,
          int data1, int data2) {
  // Call this with the lock released: Dispatch hands control to handlers, and the actions below
  // close their lock scope first.
  for (Event e : events) {
    if (e == Event::Commit) impl.NoteCommit(panel, control);
    impl.Dispatch(panel, control, e, data1, data2);
  }
}

// The kinds whose value an operator may set. StoreValue takes more than these, a Led for one, so
// this test has to come before it.
bool Accepts(ControlKind k) {
  switch (k) {
    case ControlKind::Numeric: case ControlKind::String: case ControlKind::ToggleButton:
    case ControlKind::BinarySwitch: case ControlKind::Ring: case ControlKind::ListBox:
    case ControlKind::TextBox:
      return true;
    default:
      return false;
  }
}

// For these kinds active_index says what is chosen, and it is what the events report as data1.
bool IsList(const CtrlState& c) {
  return c.kind == ControlKind::Ring || c.kind == ControlKind::ListBox;
}

}  // namespace

// Sets a value as if the operator had entered it. A refused value leaves the control unchanged and
// sends nothing. An accepted one sends ValueChanged and then Commit, even when it equals the old
// value.
int Ui::UserSetValue(int panel, int control, const Value& v) {
  return impl_->OnUi([&] {
    int index = 0;
    {
      auto lock = impl_->Locked();
      CtrlState* c = nullptr;
      if (int rc = CheckInput(*impl_, panel, control, &c); rc < 0) return rc;
      if (!Accepts(c->kind)) return kErrBadAttribute;
      if (c->indicator) return kErrBlocked;
      // The stored value can differ from v: a Numeric with max 10 given 15 keeps 10, and the
      // action still succeeds.
      if (int rc = StoreValue(*c, v); rc < 0) return rc;
      // Lists report the position of the matched item. With items 10, 20, 30 and v = 20 the events
      // carry 1; other kinds carry 0.
      if (IsList(*c)) index = c->active_index;
    }
    impl_->NotifyControl(panel, control);
    Send(*impl_, panel, control, {Event::ValueChanged, Event::Commit}, index, 0);
    return kOk;
  });
}

// A click means different things by kind: a Button only commits, a two-state control flips and
// commits, and the rest just get LeftClick.
int Ui::UserClick(int panel, int control) {
  return impl_->OnUi([&] {
    // Copied out under the lock, because the CtrlState pointer must not be used once the lock is
    // released.
    ControlKind kind{};
    {
      auto lock = impl_->Locked();
      CtrlState* c = nullptr;
      if (int rc = CheckInput(*impl_, panel, control, &c); rc < 0) return rc;
      kind = c->kind;
      const bool two_state = kind == ControlKind::ToggleButton || kind == ControlKind::BinarySwitch;
      // Indicators are refused only for kinds where a click would act; an indicator of another
      // kind still receives its LeftClick.
      if ((two_state || kind == ControlKind::Button) && c->indicator) return kErrBlocked;
      if (two_state) {
        int on = 0;
        ToInt(c->value, &on);
        // StoreValue keeps the type the control already holds, so a switch at 1.0 goes to 0.0 and
        // not to an int 0.
        StoreValue(*c, on ? 0 : 1);
      }
    }
    switch (kind) {
      case ControlKind::Button:
        Send(*impl_, panel, control, {Event::Commit}, 0, 0);
        break;
      case ControlKind::ToggleButton:
      case ControlKind::BinarySwitch:
        impl_->NotifyControl(panel, control);
        Send(*impl_, panel, control, {Event::ValueChanged, Event::Commit}, 0, 0);
        break;
      default:
        // Nothing was stored for these kinds, so there is no NotifyControl.
        Send(*impl_, panel, control, {Event::LeftClick}, 0, 0);
        break;
    }
    return kOk;
  });
}

// Selects by position, where UserSetValue selects by value. That makes the second of two items
// with equal values reachable here.
int Ui::UserSelectItem(int panel, int control, int index) {
  return impl_->OnUi([&] {
    {
      auto lock = impl_->Locked();
      CtrlState* c = nullptr;
      if (int rc = CheckInput(*impl_, panel, control, &c); rc < 0) return rc;
      if (!IsList(*c)) return kErrBadAttribute;
      if (c->indicator) return kErrBlocked;
      // This must precede SelectItem, which indexes the items of a Ring without checking the upper
      // bound.
      if (!ItemInRange(*c, index)) return kErrBadIndex;
      SelectItem(*c, index);
    }
    impl_->NotifyControl(panel, control);
    Send(*impl_, panel, control, {Event::ValueChanged, Event::Commit}, index, 0);
    return kOk;
  });
}

// Sends LeftDoubleClick, preceded by ValueChanged if the list box selection moved. No Commit is
// sent, so waits on the control go on. For kinds other than ListBox, index is not checked and is
// passed through as data1.
int Ui::UserDoubleClick(int panel, int control, int index) {
  return impl_->OnUi([&] {
    bool moved = false;
    {
      auto lock = impl_->Locked();
      CtrlState* c = nullptr;
      if (int rc = CheckInput(*impl_, panel, control, &c); rc < 0) return rc;
      if (c->kind == ControlKind::ListBox) {
        if (!ItemInRange(*c, index)) return kErrBadIndex;
        // The first click of the two selects the item.
        moved = c->active_index != index;
        // The comparison above has to come first, since this overwrites active_index. With item 2
        // active, a double click on 2 sends only LeftDoubleClick; one on 4 sends ValueChanged and
        // then LeftDoubleClick, both carrying 4.
        SelectItem(*c, index);
      }
    }
    if (moved) {
      impl_->NotifyControl(panel, control);
      Send(*impl_, panel, control, {Event::ValueChanged}, index, 0);
    }
    Send(*impl_, panel, control, {Event::LeftDoubleClick}, index, 0);
    return kOk;
  });
}

// In a list box the item under the pointer is selected before RightClick goes out. The event's
// data1 carries the same index.
int Ui::UserRightClick(int panel, int control, int index) {
  return impl_->OnUi([&] {
    {
      auto lock = impl_->Locked();
      CtrlState* c = nullptr;
      if (int rc = CheckInput(*impl_, panel, control, &c); rc < 0) return rc;
      if (c->kind == ControlKind::ListBox) {
        if (!ItemInRange(*c, index)) return kErrBadIndex;
        SelectItem(*c, index);  // the callback may read the item from the selection
      }
    }
    impl_->NotifyControl(panel, control);
    Send(*impl_, panel, control, {Event::RightClick}, index, 0);
    return kOk;
  });
}

// Changes an item's check mark and leaves active_index alone. The events carry the item as data1
// and its new mark as data2, so checking item 3 sends (3, 1).
int Ui::UserCheckItem(int panel, int control, int index, bool checked) {
  return impl_->OnUi([&] {
    {
      auto lock = impl_->Locked();
      CtrlState* c = nullptr;
      if (int rc = CheckInput(*impl_, panel, control, &c); rc < 0) return rc;
      // Check marks need both a ListBox and its check_mode; a plain list box is refused as the
      // wrong kind.
      if (c->kind != ControlKind::ListBox || !c->check_mode) return kErrBadAttribute;
      if (c->indicator) return kErrBlocked;
      if (!ItemInRange(*c, index)) return kErrBadIndex;
      c->items[index].checked = checked;
    }
    impl_->NotifyControl(panel, control);
    Send(*impl_, panel, control, {Event::ValueChanged, Event::Commit}, index, checked ? 1 : 0);
    return kOk;
  });
}

int Ui::UserKey(int panel, int key) {
  return impl_->OnUi([&] {
    {
      auto lock = impl_->Locked();
      if (int rc = impl_->InputAllowed(panel); rc < 0) return rc;
    }
    // Control 0 addresses the panel itself, which is why only the panel was checked above.
    impl_->Dispatch(panel, 0, Event::KeyPress, key, 0);
    return kOk;
  });
}

// Offers a key to the control, then to the panel, then to the list's own arrow handling. A nonzero
// result from the control ends the chain; the panel's result is not looked at.
int Ui::UserControlKey(int panel, int control, int key) {
  return impl_->OnUi([&] {
    {
      auto lock = impl_->Locked();
      CtrlState* c = nullptr;
      if (int rc = CheckInput(*impl_, panel, control, &c); rc < 0) return rc;
    }
    if (impl_->Dispatch(panel, control, Event::KeyPress, key, 0) != 0) return kOk;  // swallowed
    impl_->Dispatch(panel, 0, Event::KeyPress, key, 0);
    if (key != kKeyUp && key != kKeyDown) return kOk;
    int index = -1;
    {
      auto lock = impl_->Locked();
      CtrlState* c = nullptr;
      // The handlers ran without the lock and may have removed or changed the control, so it is
      // looked up again and not kept from the first check. A control that is gone, is no list or
      // has no selection counts as done.
      if (impl_->Find(panel, control, &c) < 0 || !IsList(*c) || c->active_index < 0) return kOk;
      // Down adds one and Up subtracts one, without wrapping: in a list of three with item 2
      // active, Down gives 3, which is out of range, and nothing is sent.
      const int next = c->active_index + (key == kKeyDown ? 1 : -1);
      if (!ItemInRange(*c, next)) return kOk;
      SelectItem(*c, next);
      index = next;
    }
    impl_->NotifyControl(panel, control);
    // Moving with the arrows is not a Commit, so waits on the control are not ended by it.
    Send(*impl_, panel, control, {Event::ValueChanged}, index, 0);
    return kOk;
  });
}

int Ui::UserClosePanel(int panel) {
  return impl_->OnUi([&] {
    {
      auto lock = impl_->Locked();
      if (int rc = impl_->InputAllowed(panel); rc < 0) return rc;
    }
    // Only the event is sent; whether the panel goes away is left to whoever handles Close.
    impl_->Dispatch(panel, 0, Event::Close, 0, 0);
    return kOk;
  });
}

int Ui::UserSwitchTab(int panel, int tab_control, int index) {
  return impl_->OnUi([&] {
    int old = 0;
    {
      auto lock = impl_->Locked();
      CtrlState* c = nullptr;
      if (int rc = CheckInput(*impl_, panel, tab_control, &c); rc < 0) return rc;
      if (c->kind != ControlKind::Tab) return kErrBadAttribute;
      if (index < 0 || index >= static_cast<int>(c->tab_pages.size())) return kErrBadIndex;
      // The per-page flags are read with the index checked against tab_pages, so the three must
      // keep one entry per page.
      if (c->tab_dimmed[index] || c->tab_hidden[index]) return kErrBlocked;
      old = c->active_tab;
      c->active_tab = index;
    }
    impl_->NotifyControl(panel, tab_control);
    // Handlers get the new page and the one left: going from page 0 to page 2 sends (2, 0).
    Send(*impl_, panel, tab_control, {Event::ValueChanged}, index, old);
    return kOk;
  });
}

int Ui::UserMenu(int menu_bar, int item) {
  return impl_->OnUi([&] {
    {
      auto lock = impl_->Locked();
      bool menu_dimmed = false;
      MenuItemState* m = impl_->FindMenuItem(menu_bar, item, &menu_dimmed);
      if (m == nullptr) return kErrBadMenu;
      // The panel comes from the bar's entry, so the item must be found first; operator[] on a map
      // would add an entry for an unknown handle.
      if (int rc = impl_->InputAllowed(impl_->menu_bars[menu_bar].panel); rc < 0) return rc;
      // An item is refused for its own dimming or for that reported through menu_dimmed.
      if (m->dimmed || menu_dimmed) return kErrBlocked;
    }
    // The caller gets the callback's result, run after the lock is released.
    return CallMenuCallback(menu_bar, item);
  });
}

// Runs the menu command behind a tool. A Toggle is flipped and shown first, then brought in line
// with the menu item once the command has run.
int Ui::UserToolbar(int toolbar, int position) {
  return impl_->OnUi([&] {
    int menu_bar = 0, item = 0;
    bool toggle = false;
    {
      auto lock = impl_->Locked();
      ToolbarState* bar = nullptr;
      ToolItemView* tool = nullptr;
      if (int rc = FindTool(*impl_, toolbar, position, &bar, &tool); rc < 0) return rc;
      if (tool->kind == ToolKind::Separator) return kErrBadIndex;
      if (int rc = impl_->InputAllowed(bar->panel); rc < 0) return rc;
      if (tool->dimmed) return kErrBlocked;
      // Copied out because bar and tool point into state that may change once the lock is
      // released.
      menu_bar = bar->menu_bar;
      item = tool->menu_item;
      toggle = tool->kind == ToolKind::Toggle;
      if (toggle) tool->on = !tool->on;  // pressed in, until the menu item says otherwise
    }
    if (toggle) impl_->NotifyToolbar(toolbar);
    // The result is held back until the end, so a Toggle is brought in line even after a failing
    // command.
    int rc = CallMenuCallback(menu_bar, item);
    if (toggle) {
      // The menu item's check mark is the one state both show: the command decides it.
      std::vector<int> touched;
      {
        auto lock = impl_->Locked();
        // Looked up afresh, since the command may have removed the item. Then touched stays empty
        // and the tool keeps its flipped state.
        if (const MenuItemState* m = impl_->FindMenuItem(menu_bar, item))
          touched = MirrorCheck(*impl_, menu_bar, item, m->checked);
      }
      for (int t : touched) impl_->NotifyToolbar(t);
    }
    return rc;
  });
}

}  // namespace ui
