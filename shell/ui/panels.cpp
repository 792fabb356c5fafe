// Panels: loading from resources, showing, modal popups, panel attributes, tab pages.
#include <algorithm>

#include "shell/ui/model.h"

namespace ui {

namespace {

// Builds the control in a local and moves it to `out` only at the end, so a failure leaves `out`
// untouched. A callback name that is not registered yet gives kErrNoCallback.
int BuildControl(const ControlDef& d, const std::map<std::string, Callback>& callbacks,
                 base::Clock::TimePoint now, CtrlState* out) {
  CtrlState c;
  c.id = d.id;
  c.kind = d.kind;
  c.label = d.label;
  c.top = d.top;
  c.left = d.left;
  c.width = d.width;
  c.height = d.height;
  c.dimmed = d.dimmed;
  c.visible = d.visible;
  c.indicator = d.indicator;
  c.check_mode = d.check_mode;
  c.on_colour = d.on_colour;
  c.value = d.value;
  c.min = d.min;
  c.max = d.max;
  c.increment = d.increment;
  c.precision = d.precision;
  c.off_text = d.off_text;
  c.on_text = d.on_text;
  if (!d.callback.empty()) {
    auto it = callbacks.find(d.callback);
    if (it == callbacks.end()) return kErrNoCallback;
    c.callback = it->second;
  }
  for (const RingItem& item : d.items) {
    ListItem li{item.label, item.value, false};
    // Item values take the type of the control's default value, as InsertItem does later, so that
    // one list holds one type.
    if (ConvertLike(d.value, item.value, &li.value) < 0) return kErrBadValue;
    c.items.push_back(std::move(li));
  }
  switch (d.kind) {
    case ControlKind::Ring:
      // A ring starts on the item that equals its default value, else on the first item, or on
      // none when it is empty.
      if (const int at = IndexOfItem(c.items, d.value); at >= 0) SelectItem(c, at);
      else SelectItem(c, c.items.empty() ? -1 : 0);
      break;
    case ControlKind::ListBox:
      // A list box starts on its first item whatever its default value is, and on -1 when it has
      // none.
      c.active_index = c.items.empty() ? -1 : 0;
      break;
    case ControlKind::TextBox:
      if (const std::string* text = std::get_if<std::string>(&d.value)) {
        std::vector<std::string> lines = SplitLines(*text);
        c.lines.assign(lines.begin(), lines.end());
      }
      break;
    case ControlKind::Timer:
      // An interval of 0 is raised to 0.001 s. The first tick falls one full interval after `now`,
      // not at once.
      c.timer_interval = std::max(d.timer_interval, kMinTimerInterval);
      c.timer_enabled = d.timer_enabled;
      c.next_tick = now + Seconds(c.timer_interval);
      break;
    case ControlKind::StripChart:
      // At least one trace and one point per screen, even when the definition gives zero or a
      // negative number.
      c.traces.resize(std::max(d.trace_count, 1));
      c.points_per_screen = std::max(d.points_per_screen, 1);
      break;
    case ControlKind::Numeric:
      // Must come after min and max are copied above, because StoreValue applies them to the
      // default value.
      StoreValue(c, d.value);
      break;
    default:
      break;
  }
  *out = std::move(c);
  return kOk;
}

// Calls itself for each submenu level and stops at the first unregistered callback. `out` may then
// be half filled, so the caller has to drop it, as LoadPanel does with its local.
int BuildMenuItem(const MenuItemDef& d, const std::map<std::string, MenuCallback>& callbacks,
                  MenuItemState* out) {
  out->id = d.id;
  out->label = d.label;
  out->separator = d.separator;
  out->checkable = d.checkable;
  out->checked = d.checked;
  if (!d.callback.empty()) {
    auto it = callbacks.find(d.callback);
    if (it == callbacks.end()) return kErrNoCallback;
    out->callback = it->second;
  }
  for (const MenuItemDef& child : d.items) {
    MenuItemState s;
    if (int rc = BuildMenuItem(child, callbacks, &s); rc < 0) return rc;
    out->items.push_back(std::move(s));
  }
  return kOk;
}

// Searches depth first and returns the first match; a separator never matches, even with the right
// id. While the recursion unwinds, each dimmed ancestor sets `dimmed_above`. The item's own dimmed
// flag is not reported there, and the flag is never set to false, so the caller must initialise
// it.
MenuItemState* FindIn(std::vector<MenuItemState>& items, int id, bool* dimmed_above) {
  for (MenuItemState& item : items) {
    if (item.id == id && !item.separator) return &item;
    if (MenuItemState* found = FindIn(item.items, id, dimmed_above)) {
      if (dimmed_above != nullptr && item.dimmed) *dimmed_above = true;
      return found;
    }
  }
  return nullptr;
}

}  // namespace

Ui::Ui(base::Clock& clock, Operator& op) : impl_(std::make_unique<Impl>(clock, op)) {}

Ui::~Ui() {
  // No worker may outlive the model it talks to.
  std::map<int, std::shared_ptr<WorkerState>> workers;
  {
    // Takes the workers out under the lock but waits for them below without it, since a worker
    // that still calls into the model needs `mu` to finish.
    auto lock = impl_->Locked();
    workers.swap(impl_->workers);
  }
  for (auto& [id, w] : workers) {
    impl_->AwaitWorker(*w);
    // A thread may be joined only once, so one that is already marked joined is skipped.
    if (!w->joined) w->thread.join();
  }
}

base::Clock& Ui::clock() { return impl_->clock; }
// Only the pointer is kept, so the operator must stay alive for as long as it is set. The same
// goes for the listener below, where null means none. These are atomics, so no lock is taken.
void Ui::SetOperator(Operator& op) { impl_->op.store(&op); }
void Ui::SetListener(Listener* listener) { impl_->listener.store(listener); }
void Ui::SetWaitMode(WaitMode mode) { impl_->wait_mode.store(mode); }

// A second resource with the same file name replaces the first. Panels loaded earlier keep their
// own copied state.
void Ui::RegisterResource(const Resource& resource) {
  auto lock = impl_->Locked();
  impl_->resources[resource.file_name] = resource;
}

// Must run before LoadPanel for any panel that names this callback. The function is copied into
// the panel or control on loading, so registering the name again affects later loads only.
void Ui::RegisterCallback(const std::string& name, Callback fn) {
  auto lock = impl_->Locked();
  impl_->callbacks[name] = std::move(fn);
}

void Ui::RegisterMenuCallback(const std::string& name, MenuCallback fn) {
  auto lock = impl_->Locked();
  impl_->menu_callbacks[name] = std::move(fn);
}

// ---- lookups ------------------------------------------------------------------------------

PanelState* Ui::Impl::FindPanel(int panel) {
  auto it = panels.find(panel);
  return it == panels.end() ? nullptr : &it->second;
}

const PanelState* Ui::Impl::FindPanel(int panel) const {
  auto it = panels.find(panel);
  return it == panels.end() ? nullptr : &it->second;
}

int Ui::Impl::Find(int panel, int control, CtrlState** out) {
  PanelState* p = FindPanel(panel);
  if (p == nullptr) return kErrBadPanel;
  // The signed test comes first, because a negative id cast to size_t would become a huge number.
  if (control < 0 || static_cast<std::size_t>(control) >= p->place.size()) return kErrBadControl;
  // The table holds index plus one: if id 7 is the third control, place[7] is 3 and the result is
  // controls[2]. A 0 marks an unused id.
  const int k = p->place[static_cast<std::size_t>(control)];
  if (k == 0) return kErrBadControl;
  *out = &p->controls[static_cast<std::size_t>(k) - 1];
  return kOk;
}

// Borrows the non-const lookup, which changes nothing. On failure `out` is set to null, whereas
// the other overload leaves it alone.
int Ui::Impl::Find(int panel, int control, const CtrlState** out) const {
  CtrlState* c = nullptr;
  int rc = const_cast<Impl*>(this)->Find(panel, control, &c);
  *out = c;
  return rc;
}

MenuItemState* Ui::Impl::FindMenuItem(int menu_bar, int item, bool* blocked_by_menu) {
  auto it = menu_bars.find(menu_bar);
  if (it == menu_bars.end()) return nullptr;
  return FindIn(it->second.menus, item, blocked_by_menu);
}

// Walks from the panel up through its parents. Any dimmed panel on the way blocks input, and if
// popups are open the topmost one must be on that path. With popups 3 and then 5 open, a child of
// 5 passes, while 3 is blocked unless it lies under 5 itself.
int Ui::Impl::InputAllowed(int panel) const {
  const PanelState* p = FindPanel(panel);
  if (p == nullptr) return kErrBadPanel;
  if (!progress.empty()) return kErrBlocked;  // a progress dialog is modal
  bool under_top = popups.empty();
  for (const PanelState* q = p; q != nullptr; q = FindPanel(q->parent)) {
    if (!popups.empty() && q->handle == popups.back()) under_top = true;
    if (q->dimmed) return kErrBlocked;
    const PanelState* owner = FindPanel(q->parent);
    // A top-level panel has parent 0, which no panel uses since handles start at 1, so there is no
    // tab control to look at.
    if (owner == nullptr) continue;
    for (const CtrlState& c : owner->controls) {
      if (c.kind != ControlKind::Tab) continue;
      // The panel may be a tab page of its parent: a dimmed or hidden page, or a dimmed tab
      // control, blocks it and everything below it.
      for (size_t i = 0; i < c.tab_pages.size(); ++i)
        if (c.tab_pages[i] == q->handle && (c.tab_dimmed[i] || c.tab_hidden[i] || c.dimmed))
          return kErrBlocked;
    }
  }
  return under_top ? kOk : kErrBlocked;
}

bool Ui::Impl::IsHeadless() const {
  switch (wait_mode.load()) {
    case WaitMode::Headless: return true;
    case WaitMode::Interactive: return false;
    case WaitMode::Auto: break;
  }
  // In Auto mode the answer follows the listener, so it can change whenever SetListener is called.
  return listener.load() == nullptr;
}

// ---- notifications ------------------------------------------------------------------------

void Ui::Impl::NotifyPanel(int panel) {
  // Loads the pointer once, so the null test and the call use the same listener even if another
  // thread swaps it in between. The other notifications do the same.
  if (Listener* l = listener.load()) l->PanelChanged(panel);
}
void Ui::Impl::NotifyControl(int panel, int control) {
  if (Listener* l = listener.load()) l->ControlChanged(panel, control);
}
void Ui::Impl::NotifyMenu(int menu_bar) {
  if (Listener* l = listener.load()) l->MenuChanged(menu_bar);
}
void Ui::Impl::NotifyToolbar(int toolbar) {
  if (Listener* l = listener.load()) l->ToolbarChanged(toolbar);
}
void Ui::Impl::NotifyProgress(int dialog) {
  if (Listener* l = listener.load()) l->ProgressChanged(dialog);
}
void Ui::Impl::NotifyStdio() {
  if (Listener* l = listener.load()) l->StdioChanged();
}

// ---- panels -------------------------------------------------------------------------------

int Ui::LoadPanel(int parent, const std::string& file, int resource_id) {
  // Panel and menu bar are built completely in locals before the model changes, so an error on the
  // way leaves no half-loaded panel and uses up no handle. The new panel is invisible until
  // DisplayPanel or InstallPopup shows it.
  int handle = 0;
  {
    auto lock = impl_->Locked();
    if (parent != 0 && impl_->FindPanel(parent) == nullptr) return kErrBadPanel;
    auto res = impl_->resources.find(file);
    if (res == impl_->resources.end()) return kErrBadResource;
    const auto& defs = res->second.panels;
    auto def = std::find_if(defs.begin(), defs.end(),
                            [&](const PanelDef& d) { return d.id == resource_id; });
    if (def == defs.end()) return kErrBadResource;

    PanelState p;
    p.parent = parent;
    p.name = def->name;
    p.title = def->title;
    p.width = def->width;
    p.height = def->height;
    if (!def->callback.empty()) {
      auto cb = impl_->callbacks.find(def->callback);
      if (cb == impl_->callbacks.end()) return kErrNoCallback;
      p.callback = cb->second;
    }
    // Read once for the whole panel, so timers with equal intervals are first due at the same
    // moment.
    const auto now = impl_->clock.Now();
    for (const ControlDef& cd : def->controls) {
      CtrlState c;
      if (int rc = BuildControl(cd, impl_->callbacks, now, &c); rc < 0) return rc;
      p.controls.push_back(std::move(c));
    }
    // Builds the lookup table that Find uses, sized by the largest id: controls with ids 2 and 9
    // give ten entries, with place[2] = 1 and place[9] = 2.
    for (std::size_t k = 0; k < p.controls.size(); ++k) {
      const int id = p.controls[k].id;
      // Checked before the resize, so a negative id is never used as an index and the table stays
      // within 65536 entries.
      if (id < 0 || id > kMaxControlId) return kErrBadResource;
      if (static_cast<std::size_t>(id) >= p.place.size()) p.place.resize(static_cast<std::size_t>(id) + 1, 0);
      int& at = p.place[static_cast<std::size_t>(id)];
      if (at == 0) at = static_cast<int>(k) + 1;  // the first of a repeated id, as a search finds
    }
    MenuBarState bar;
    if (def->menu_bar) {
      for (const MenuItemDef& md : def->menu_bar->menus) {
        MenuItemState m;
        if (int rc = BuildMenuItem(md, impl_->menu_callbacks, &m); rc < 0) return rc;
        bar.menus.push_back(std::move(m));
      }
    }
    // Nothing below returns an error, so handles are drawn only for panels that really enter the
    // model.
    handle = impl_->next_panel++;
    p.handle = handle;
    if (def->menu_bar) {
      bar.handle = impl_->next_menu_bar++;
      bar.panel = handle;
      // The panel remembers its bar so that DiscardPanel can remove both together.
      p.menu_bar = bar.handle;
      impl_->menu_bars[bar.handle] = std::move(bar);
    }
    impl_->panels[handle] = std::move(p);
  }
  // The result is a positive handle or a negative error code, so callers can tell them apart by
  // sign.
  impl_->NotifyPanel(handle);
  return handle;
}

int Ui::DisplayPanel(int panel) {
  {
    auto lock = impl_->Locked();
    PanelState* p = impl_->FindPanel(panel);
    if (p == nullptr) return kErrBadPanel;
    p->visible = true;
    // Showing a panel also makes it the active one.
    impl_->active_panel = panel;
  }
  impl_->NotifyPanel(panel);
  return kOk;
}

int Ui::HidePanel(int panel) {
  {
    auto lock = impl_->Locked();
    PanelState* p = impl_->FindPanel(panel);
    if (p == nullptr) return kErrBadPanel;
    p->visible = false;
    // A hidden modal popup would block every panel with nothing left to answer it.
    std::erase(impl_->popups, panel);
    if (impl_->active_panel == panel) impl_->active_panel = 0;
  }
  impl_->NotifyPanel(panel);
  return kOk;
}

int Ui::DiscardPanel(int panel) {
  std::vector<int> gone;
  {
    auto lock = impl_->Locked();
    if (impl_->FindPanel(panel) == nullptr) return kErrBadPanel;
    gone.push_back(panel);
    // Children (tab pages, child panels) go with their parent; handles only grow, so
    // one pass in handle order sees every parent before its children.
    for (auto& [h, p] : impl_->panels)
      if (std::find(gone.begin(), gone.end(), p.parent) != gone.end() && h != panel)
        gone.push_back(h);
    // Removes what refers to each panel: its menu bar, its toolbars, its popup entry and its
    // active state. The panels themselves must stay until the next loop, since `p` refers into the
    // map.
    for (int h : gone) {
      PanelState& p = impl_->panels[h];
      impl_->menu_bars.erase(p.menu_bar);
      for (auto it = impl_->toolbars.begin(); it != impl_->toolbars.end();)
        it = it->second.panel == h ? impl_->toolbars.erase(it) : std::next(it);
      std::erase(impl_->popups, h);
      if (impl_->active_panel == h) impl_->active_panel = 0;
    }
    for (int h : gone) impl_->panels.erase(h);
    // A page discarded on its own leaves its tab control.
    for (auto& [h, p] : impl_->panels)
      for (CtrlState& c : p.controls)
        for (size_t i = c.tab_pages.size(); i-- > 0;)
          if (std::find(gone.begin(), gone.end(), c.tab_pages[i]) != gone.end()) {
            // The four tab vectors share one index, so all must lose the same entry. The loop runs
            // from the back, so an erase does not shift entries still to be visited.
            c.tab_pages.erase(c.tab_pages.begin() + i);
            c.tab_labels.erase(c.tab_labels.begin() + i);
            c.tab_dimmed.erase(c.tab_dimmed.begin() + i);
            c.tab_hidden.erase(c.tab_hidden.begin() + i);
            if (c.active_tab >= static_cast<int>(c.tab_pages.size()))
              c.active_tab = std::max(0, static_cast<int>(c.tab_pages.size()) - 1);
          }
  }
  // The panels are already gone here, so a listener that asks about such a handle gets
  // kErrBadPanel from calls such as GetPanelAttr.
  for (int h : gone) impl_->NotifyPanel(h);
  return kOk;
}

int Ui::InstallPopup(int panel) {
  {
    auto lock = impl_->Locked();
    PanelState* p = impl_->FindPanel(panel);
    if (p == nullptr) return kErrBadPanel;
    // A panel may be on the popup stack only once: RemovePopup erases a single entry and would
    // otherwise leave a second one blocking input.
    if (std::find(impl_->popups.begin(), impl_->popups.end(), panel) != impl_->popups.end())
      return kErrBadValue;
    // The back of the vector is the topmost popup, the one InputAllowed lets through.
    impl_->popups.push_back(panel);
    p->visible = true;
    impl_->active_panel = panel;
  }
  impl_->NotifyPanel(panel);
  return kOk;
}

int Ui::RemovePopup(int panel) {
  {
    auto lock = impl_->Locked();
    auto& stack = impl_->popups;
    if (panel == 0) {
      if (stack.empty()) return kErrBadPanel;
      // Panel 0 stands for the topmost popup. The parameter is overwritten so that the steps
      // below, and the notification, use the real handle. A named popup need not be the topmost.
      panel = stack.back();
    }
    auto it = std::find(stack.begin(), stack.end(), panel);
    if (it == stack.end()) return kErrBadPanel;
    stack.erase(it);
    // The entry exists, because DiscardPanel takes its panels off the stack before it erases them.
    impl_->panels[panel].visible = false;
    // The popup that is now on top becomes active, or none (0) when the stack is empty.
    impl_->active_panel = stack.empty() ? 0 : stack.back();
  }
  impl_->NotifyPanel(panel);
  return kOk;
}

// Only records the handle: it shows nothing and calls no listener.
int Ui::SetActivePanel(int panel) {
  auto lock = impl_->Locked();
  if (impl_->FindPanel(panel) == nullptr) return kErrBadPanel;
  impl_->active_panel = panel;
  return kOk;
}

int Ui::ActivePanel() const {
  auto lock = impl_->Locked();
  return impl_->active_panel;
}

int Ui::SetActiveCtrl(int panel, int control) {
  {
    auto lock = impl_->Locked();
    const CtrlState* c = nullptr;
    if (int rc = impl_->Find(panel, control, &c); rc < 0) return rc;
    // Cannot be null: Find has just found the panel under the same lock.
    PanelState* p = impl_->FindPanel(panel);
    p->active_control = control;
    ++p->focus_asked;
  }
  impl_->NotifyPanel(panel);
  return kOk;
}

// Gives the control last asked for through SetActiveCtrl, or 0 if none was.
int Ui::GetActiveCtrl(int panel, int* control) const {
  auto lock = impl_->Locked();
  const PanelState* p = impl_->FindPanel(panel);
  if (p == nullptr) return kErrBadPanel;
  *control = p->active_control;
  return kOk;
}

int Ui::SetPanelAttr(int panel, PanelAttr attr, const Value& v) {
  // Handled before the lock is taken, because DisplayPanel and HidePanel also keep the popup stack
  // and active panel in step and notify by themselves. The mutex is recursive, so calling them
  // from inside the lock would leave it held during their listener call.
  if (attr == PanelAttr::Visible) {
    int on = 0;
    if (ToInt(v, &on) < 0) return kErrBadValue;
    return on ? DisplayPanel(panel) : HidePanel(panel);
  }
  {
    auto lock = impl_->Locked();
    PanelState* p = impl_->FindPanel(panel);
    if (p == nullptr) return kErrBadPanel;
    if (attr == PanelAttr::Title) {
      const std::string* s = std::get_if<std::string>(&v);
      if (s == nullptr) return kErrBadValue;
      p->title = *s;
    } else {
      int i = 0;
      // The value is converted before the attribute is looked at, so a value that is not numeric
      // gives kErrBadValue even for an unknown attribute.
      if (ToInt(v, &i) < 0) return kErrBadValue;
      switch (attr) {
        case PanelAttr::Dimmed: p->dimmed = i != 0; break;
        case PanelAttr::Top: p->top = i; break;
        case PanelAttr::Left: p->left = i; break;
        case PanelAttr::Width: p->width = i; break;
        case PanelAttr::Height: p->height = i; break;
        case PanelAttr::WindowFrameVisible: p->frame_visible = i != 0; break;
        default: return kErrBadAttribute;
      }
    }
  }
  impl_->NotifyPanel(panel);
  return kOk;
}

int Ui::GetPanelAttr(int panel, PanelAttr attr, Value* v) const {
  auto lock = impl_->Locked();
  const PanelState* p = impl_->FindPanel(panel);
  if (p == nullptr) return kErrBadPanel;
  switch (attr) {
    case PanelAttr::Title: *v = p->title; break;
    case PanelAttr::Visible: *v = p->visible ? 1 : 0; break;
    case PanelAttr::Dimmed: *v = p->dimmed ? 1 : 0; break;
    case PanelAttr::Top: *v = p->top; break;
    case PanelAttr::Left: *v = p->left; break;
    case PanelAttr::Width: *v = p->width; break;
    case PanelAttr::Height: *v = p->height; break;
    case PanelAttr::WindowFrameVisible: *v = p->frame_visible ? 1 : 0; break;
  }
  return kOk;
}

// An unknown panel gives an empty string, just as a panel without a title does.
std::string Ui::PanelTitle(int panel) const {
  auto lock = impl_->Locked();
  const PanelState* p = impl_->FindPanel(panel);
  return p == nullptr ? std::string() : p->title;
}

// Returns 0 for an unknown panel as well as for one without a menu bar; real bar handles start at
// 1.
int Ui::PanelMenuBar(int panel) const {
  auto lock = impl_->Locked();
  const PanelState* p = impl_->FindPanel(panel);
  return p == nullptr ? 0 : p->menu_bar;
}

int Ui::PanelByName(const std::string& name) const {
  auto lock = impl_->Locked();
  // The most recent load wins when a panel is loaded more than once.
  for (auto it = impl_->panels.rbegin(); it != impl_->panels.rend(); ++it)
    if (it->second.name == name) return it->first;
  return kErrBadPanel;
}

// ---- tab pages ----------------------------------------------------------------------------

int Ui::AttachTabPages(int panel, int tab_control, const std::vector<int>& pages,
                       const std::vector<std::string>& labels) {
  {
    auto lock = impl_->Locked();
    CtrlState* c = nullptr;
    if (int rc = impl_->FindOf(panel, tab_control, {ControlKind::Tab}, &c); rc < 0) return rc;
    if (labels.size() != pages.size()) return kErrBadValue;
    // All pages are checked before the first is attached, so one bad handle leaves the tab control
    // and every page unchanged. A panel cannot be a page of itself, which would make the parent
    // walk in InputAllowed endless.
    for (int page : pages)
      if (page == panel || impl_->FindPanel(page) == nullptr) return kErrBadPanel;
    for (size_t i = 0; i < pages.size(); ++i) {
      // The new parent link is what lets InputAllowed find the page's tab control, and what makes
      // DiscardPanel remove the page along with this panel.
      impl_->panels[pages[i]].parent = panel;
      c->tab_pages.push_back(pages[i]);
      c->tab_labels.push_back(labels[i]);
      c->tab_dimmed.push_back(false);
      c->tab_hidden.push_back(false);
    }
  }
  impl_->NotifyControl(panel, tab_control);
  for (int page : pages) impl_->NotifyPanel(page);
  return kOk;
}

namespace {

// Checks the index against tab_pages only. That covers the labels, dimmed and hidden vectors too,
// since AttachTabPages and DiscardPanel change all four together.
int FindTab(Ui::Impl& impl, int panel, int tab_control, int index, CtrlState** out) {
  if (int rc = impl.FindOf(panel, tab_control, {ControlKind::Tab}, out); rc < 0) return rc;
  if (index < 0 || index >= static_cast<int>((*out)->tab_pages.size())) return kErrBadIndex;
  return kOk;
}

}  // namespace

int Ui::SetTabPageDimmed(int panel, int tab_control, int index, bool dimmed) {
  {
    auto lock = impl_->Locked();
    CtrlState* c = nullptr;
    if (int rc = FindTab(*impl_, panel, tab_control, index, &c); rc < 0) return rc;
    // Dims the page within its tab control and leaves the page panel's own dimmed flag alone;
    // InputAllowed checks both.
    c->tab_dimmed[index] = dimmed;
  }
  impl_->NotifyControl(panel, tab_control);
  return kOk;
}

int Ui::SetTabPageVisible(int panel, int tab_control, int index, bool visible) {
  {
    auto lock = impl_->Locked();
    CtrlState* c = nullptr;
    if (int rc = FindTab(*impl_, panel, tab_control, index, &c); rc < 0) return rc;
    // Stored the other way round, as hidden. A hidden page keeps its place, so the indexes of the
    // other pages do not move.
    c->tab_hidden[index] = !visible;
  }
  impl_->NotifyControl(panel, tab_control);
  return kOk;
}

int Ui::SetActiveTabPage(int panel, int tab_control, int index) {
  {
    auto lock = impl_->Locked();
    CtrlState* c = nullptr;
    if (int rc = FindTab(*impl_, panel, tab_control, index, &c); rc < 0) return rc;
    c->active_tab = index;
  }
  impl_->NotifyControl(panel, tab_control);
  return kOk;
}

int Ui::GetActiveTabPage(int panel, int tab_control, int* index) const {
  auto lock = impl_->Locked();
  const CtrlState* c = nullptr;
  // Uses FindOf rather than FindTab because there is no index to check; a tab control without
  // pages answers 0.
  if (int rc = impl_->FindOf(panel, tab_control, {ControlKind::Tab}, &c); rc < 0) return rc;
  *index = c->active_tab;
  return kOk;
}

}  // namespace ui
