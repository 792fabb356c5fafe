/*
 * Draws the model's panels, controls, menus, toolbars, progress dialogs and text window as Qt
 * widgets and carries the operator's input back to the model. Listener calls only record what went
 * stale in a shared batch; the first mark queues one wake, and a flush then takes the whole batch
 * and reads fresh views of what was marked. Keys and close requests caught by the event filter
 * become actions posted to the model, and each such action marks its target when it has run, which
 * leads to the next redraw. Panel widgets are kept by handle, and menu bars and toolbars are
 * always released before the main window they sit on.
 */
#include "shell/qt/renderer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>
#include <mutex>

#include "shell/qt/controls.h"
#include "shell/qt/menus.h"
#include "shell/qt/panel_canvas.h"
#include "shell/qt/text_codec.h"

namespace qtui {

// What went stale since the last redraw. Shared with actions posted to the model's
// thread, which may outlive the renderer.
struct Renderer::Pending {
  // Sets fold repeated marks of one item into a single redraw. The cursor is optional because
  // false is itself a request, to end the wait cursor, and differs from no request.
  struct Batch {
    std::set<int> panels, menus, toolbars, progress;
    std::set<std::pair<int, int>> controls;
    bool stdio = false, all = false, quit = false, busy = false;
    std::optional<bool> cursor;
  };

  // Runs `f` on the batch under the lock, so `f` must not call Mark, Take or Close. After Close
  // the change is dropped. Only the first mark since the last Take posts a wake: three marks in a
  // row give one Wake.
  template <class F>
  void Mark(F&& f) {
    std::lock_guard lock(mutex);
    if (!owner) return;
    f(batch);
    if (!woken) {
      woken = true;
      Renderer* r = owner;
      // Queued, so Wake runs later on the renderer's own thread and outside this lock. Posting
      // while the lock is held keeps `r` valid, since the destructor has to pass through Close,
      // which needs the same lock.
      QMetaObject::invokeMethod(r, [r] { r->Wake(); }, Qt::QueuedConnection);
    }
  }

  // Empties the batch and clears `woken` under one lock, so a mark that arrives during the redraw
  // posts a new wake instead of getting lost.
  Batch Take() {
    std::lock_guard lock(mutex);
    woken = false;
    return std::exchange(batch, Batch{});
  }

  void Close() {
    std::lock_guard lock(mutex);
    owner = nullptr;
  }

  std::mutex mutex;
  // Guarded by `mutex`; null once the renderer is going away, which turns every later Mark into a
  // no-op.
  Renderer* owner = nullptr;
  bool woken = false;
  Batch batch;
};

// The widgets of one panel. Top-level panels have a window that owns the canvas through its scroll
// area; embedded ones have only the canvas, which Qt may delete with its parent, hence the guarded
// pointers.
struct PanelWidgets {
  int handle = 0;
  std::string name;
  int parent = 0;
  bool main = false;
  bool modal = false;
  bool placed = false;
  std::uint64_t focus_given = 0;  // the model's focus request last applied
  QPointer<QWidget> window;  // top-level panels only
  QPointer<PanelCanvas> canvas;
  QMainWindow* main_window = nullptr;
  std::vector<std::unique_ptr<ControlItem>> items;
  // Borrowed from `items`, which owns them; fill both together.
  std::map<int, ControlItem*> by_id;

  // Items go while the canvas they work on still exists. Deleting the window deletes the canvas
  // inside it, so the canvas is deleted here only when there is no window.
  ~PanelWidgets() {
    items.clear();
    if (window) delete window.data();
    else if (canvas) delete canvas.data();
  }
};

namespace {

qint64 NowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// Room left on a screen for the frame and title bar a window manager adds.
const QSize kFrameAllowance(16, 40);

// Holds a top-level panel's canvas: as large as the canvas' panel when there is room.
class CanvasScroll final : public QScrollArea {
 public:
  // setWidget hands the canvas to the scroll area, which from then on deletes it.
  explicit CanvasScroll(QWidget* canvas) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setWidget(canvas);
  }
  // QScrollArea bounds its own hint by the font size, which would open large panels cut off; the
  // canvas' hint gives the full panel.
  QSize sizeHint() const override { return widget()->sizeHint(); }
  // Small on purpose, so a window can be made smaller than its panel and scroll.
  QSize minimumSizeHint() const override { return {120, 80}; }
};

// A QTabWidget keeps its pages in a QStackedWidget, so the parent's type tells a page from any
// other embedded canvas.
bool IsTabPage(const QWidget* canvas) {
  return canvas && qobject_cast<QStackedWidget*>(canvas->parentWidget()) != nullptr;
}

// Key codes the panels listen to: menu-key combinations, Enter and Esc, and on a
// control the arrow keys up and down too.
int ModelKey(const QKeyEvent* e, bool on_control) {
  // Returns 0 for a key the model is not told about. Ctrl+S gives 0x53 with the menu modifier,
  // Ctrl+Shift+S adds the shift modifier, and a plain S gives 0 and stays with Qt.
  const int k = e->key();
  int code = 0;
  if (k == Qt::Key_Escape) code = ui::kKeyEsc;
  else if (k == Qt::Key_Return || k == Qt::Key_Enter) code = ui::kKeyEnter;
  else if (on_control && k == Qt::Key_Up) code = ui::kKeyUp;
  else if (on_control && k == Qt::Key_Down) code = ui::kKeyDown;
  else if ((e->modifiers() & Qt::ControlModifier) && k >= 0x20 && k < 0x7F) code = k;
  else return 0;
  // The modifiers are added to the named keys too, so a test for exactly kKeyEsc matches Esc
  // pressed without Ctrl or Shift.
  if (e->modifiers() & Qt::ControlModifier) code |= ui::kKeyMenuModifier;
  if (e->modifiers() & Qt::ShiftModifier) code |= ui::kKeyShiftModifier;
  return code;
}

}  // namespace

Renderer::Renderer(ui::Ui& ui, RendererOptions options)
    : ui_(ui),
      options_(options),
      memory_(options.settings),
      pending_(std::make_shared<Pending>()),
      timer_(new QTimer(this)),
      busy_timer_(new QTimer(this)) {
  // The owner must be set before the listener is registered, or the first changes would be
  // dropped.
  pending_->owner = this;
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, &Renderer::Flush);
  busy_timer_->setSingleShot(true);
  // Fires only after the busy delay, so it asks the model again: the work may have ended
  // meanwhile.
  connect(busy_timer_, &QTimer::timeout, this, [this] {
    busy_long_ = ui_.Busy();
    ShowCursor();
  });
  if (qApp) qApp->installEventFilter(this);
  // Registered before the first full redraw, so a change made while that redraw runs lands in the
  // next batch.
  ui_.SetListener(this);
  SyncAll();
}

// The order matters: first no new listener calls, then no marks from actions still queued, then no
// events filtered, and only then are the widgets taken down.
Renderer::~Renderer() {
  ui_.SetListener(nullptr);
  pending_->Close();
  if (qApp) qApp->removeEventFilter(this);
  if (cursor_shown_) QApplication::restoreOverrideCursor();
  for (const auto& [h, pw] : panels_)
    if (pw->window && pw->window->isVisible()) {
      // The arrangement can only be read while the window still exists, so it is saved before
      // anything is deleted.
      memory_.Keep(pw->window, pw->name);
      Q_EMIT WindowLeaving(h);
    }
  // Tab widgets hand their pages back first, so every canvas is deleted once.
  for (auto& [h, pw] : panels_) pw->items.clear();
  // These items were made on the main windows that panels_.clear() deletes, so they have to go
  // first.
  toolbars_.clear();
  menu_bars_.clear();
  panels_.clear();
  for (auto& [d, dlg] : progress_) delete dlg;
  delete stdio_;
}

// ---- ui::Listener ---------------------------------------------------------------------

void Renderer::PanelChanged(int panel) {
  // Like the other listener calls, this may come from the model's thread, so it touches no widget
  // and only marks.
  pending_->Mark([&](Pending::Batch& b) { b.panels.insert(panel); });
}
void Renderer::ControlChanged(int panel, int control) {
  // Control ids are looked up within their panel, so the pair is the key.
  pending_->Mark([&](Pending::Batch& b) { b.controls.insert({panel, control}); });
}
void Renderer::MenuChanged(int menu_bar) {
  pending_->Mark([&](Pending::Batch& b) { b.menus.insert(menu_bar); });
}
void Renderer::ToolbarChanged(int toolbar) {
  pending_->Mark([&](Pending::Batch& b) { b.toolbars.insert(toolbar); });
}
void Renderer::ProgressChanged(int dialog) {
  pending_->Mark([&](Pending::Batch& b) { b.progress.insert(dialog); });
}
void Renderer::StdioChanged() {
  pending_->Mark([](Pending::Batch& b) { b.stdio = true; });
}
void Renderer::CursorChanged(bool wait) {
  // The last request wins: wait on and then off before one flush leaves only off, and no wait
  // cursor flashes up.
  pending_->Mark([&](Pending::Batch& b) { b.cursor = wait; });
}
void Renderer::Quit() {
  pending_->Mark([](Pending::Batch& b) { b.quit = true; });
}
void Renderer::BusyChanged(bool) {
  // The argument is not stored; the flush asks the model for its state at that moment.
  pending_->Mark([](Pending::Batch& b) { b.busy = true; });
}

// ---- Host -----------------------------------------------------------------------------

void Renderer::Act(int panel, int control, std::function<void(ui::Ui&)> action) {
  // The action may run after the renderer is gone, so it holds the batch weakly and the model
  // directly, never `this`.
  std::weak_ptr<Pending> weak = pending_;
  ui::Ui* model = &ui_;
  ui_.Post([weak, model, panel, control, action = std::move(action)] {
    action(*model);
    if (auto p = weak.lock()) {
      // The target is marked even when the action changed nothing, so the widget is refreshed from
      // the model after each input.
      p->Mark([&](Pending::Batch& b) {
        if (control) b.controls.insert({panel, control});
        else b.panels.insert(panel);  // menus and toolbar redraw with their panel
      });
    }
  });
}

QWidget* Renderer::Canvas(int panel) {
  auto it = panels_.find(panel);
  return it == panels_.end() ? nullptr : it->second->canvas.data();
}

// ---- redraw ---------------------------------------------------------------------------

void Renderer::Wake() {
  // Redraws at once after a quiet spell, otherwise waits out the rest of the interval. With an
  // interval of 40 ms and a flush 10 ms ago the timer runs 30 ms. A timer already running is left
  // alone, so steady changes cannot put the redraw off.
  const qint64 since = NowMs() - last_flush_ms_;
  if (since >= options_.coalesce_ms) Flush();
  else if (!timer_->isActive()) timer_->start(static_cast<int>(options_.coalesce_ms - since));
}

// Redraws now, past the coalescing. The wake queued by this mark still arrives later and handles
// whatever was marked since.
void Renderer::SyncAll() {
  pending_->Mark([](Pending::Batch& b) { b.all = true; });
  Flush();
}

// Works in a fixed order: panels that are gone, panels, single controls, menus and toolbars,
// dialogs, then cursor and quit, so each step finds the windows it needs.
void Renderer::Flush() {
  timer_->stop();
  last_flush_ms_ = NowMs();
  // Taken before the views are read: a change made during the redraw then goes into the next batch
  // and is drawn again rather than missed.
  Pending::Batch b = pending_->Take();
  const std::vector<int> loaded = ui_.Panels();
  if (b.all) {
    b.panels.insert(loaded.begin(), loaded.end());
    b.stdio = true;
  }
  // A change to a control or toolbar whose panel has no widgets yet turns into a refresh of the
  // whole panel, which builds it.
  for (const auto& [p, c] : b.controls)
    if (!panels_.count(p)) b.panels.insert(p);
  for (int t : b.toolbars)
    if (auto tv = ui_.ViewToolbar(t); tv && !panels_.count(tv->panel)) b.panels.insert(tv->panel);

  if (!b.panels.empty()) {
    // Collected first, because DestroyPanel erases from the map this loop walks.
    std::vector<int> gone;
    for (const auto& [h, pw] : panels_)
      if (std::find(loaded.begin(), loaded.end(), h) == loaded.end()) gone.push_back(h);
    for (int h : gone) DestroyPanel(h);
    for (int h : loaded)
      if (b.panels.count(h)) RefreshPanel(h);
  }
  // A refreshed panel has already brought its controls up to date, so its single marks are
  // skipped.
  for (const auto& [p, c] : b.controls)
    if (!b.panels.count(p)) RefreshControl(p, c);
  for (int m : b.menus) RefreshMenuBar(m);
  for (int t : b.toolbars) RefreshToolbar(t);
  for (int d : b.progress) RefreshProgress(d);
  if (b.stdio) RefreshStdio();
  if (b.cursor) ApplyCursor(*b.cursor);
  if (b.busy) ApplyBusy(ui_.Busy());
  // Last, so what changed before the program quit has been drawn.
  if (b.quit) Q_EMIT QuitRequested();
}

// Brings one panel in line with the model: builds it, updates it, or destroys it when the model
// has no view of it.
void Renderer::RefreshPanel(int panel) {
  const std::optional<ui::PanelView> view = ui_.ViewPanel(panel);
  if (!view) {
    DestroyPanel(panel);
    return;
  }
  // A menu bar or toolbar needs a QMainWindow. Since the kind of window and the parent are settled
  // when a panel is built, a change in either means building it anew.
  const bool main = view->menu_bar != 0 || view->toolbar != 0;
  auto it = panels_.find(panel);
  if (it != panels_.end() && (it->second->parent != view->parent || it->second->main != main ||
                              !it->second->canvas)) {
    DestroyPanel(panel);
    it = panels_.end();
  }
  if (it == panels_.end()) {
    BuildPanel(*view);
    it = panels_.find(panel);
  } else {
    for (const auto& cv : view->controls)
      if (auto c = it->second->by_id.find(cv.id); c != it->second->by_id.end()) c->second->Refresh(cv);
  }
  ApplyPanel(*it->second, *view);
  // After ApplyPanel, which may have just shown the window; focus is only given to a visible
  // canvas.
  ApplyFocus(*it->second, *view);
  for (const auto& cv : view->controls) Q_EMIT ControlRefreshed(panel, cv.id);
  if (main) {
    if (view->menu_bar) RefreshMenuBar(view->menu_bar);
    if (view->toolbar) RefreshToolbar(view->toolbar);
  }
}

void Renderer::BuildPanel(const ui::PanelView& view) {
  auto pw = std::make_unique<PanelWidgets>();
  pw->handle = view.handle;
  pw->name = view.name;
  pw->parent = view.parent;
  pw->main = view.menu_bar != 0 || view.toolbar != 0;
  // At least 1 by 1, so a panel with zero or negative size still gets a usable canvas.
  const QSize design(std::max(1, view.width), std::max(1, view.height));
  auto* canvas = new PanelCanvas(design, view.parent == 0);
  canvas->setObjectName(QString::fromStdString("panel_" + view.name));
  canvas->resize(design);
  pw->canvas = canvas;
  if (view.parent == 0) {
    // A window larger than its panel stretches the canvas; a smaller one scrolls it.
    auto* scroll = new CanvasScroll(canvas);
    if (pw->main) {
      auto* w = new QMainWindow;
      w->setCentralWidget(scroll);
      w->setObjectName(canvas->objectName());
      pw->main_window = w;
      pw->window = w;
    } else {
      auto* w = new QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint);
      w->setObjectName(canvas->objectName() + QStringLiteral("_window"));
      auto* box = new QVBoxLayout(w);
      box->setContentsMargins(0, 0, 0, 0);
      box->addWidget(scroll);
      pw->window = w;
    }
    pw->window->resize(pw->window->sizeHint());
    canvas->resize(design);  // as it will show; the scroll area sized it to its own viewport
  } else {
    canvas->setFixedSize(design);
    if (QWidget* parent = Canvas(view.parent); parent && !IsTabPage(canvas)) {
      canvas->setParent(parent);
      canvas->move(view.left, view.top);
    }
  }
  for (const auto& cv : view.controls) {
    // Makers are found by the panel's name, not its handle, so they can be registered before the
    // panel has a handle. Without one the standard item is made.
    const auto maker = makers_.find({view.name, cv.id});
    auto item = maker != makers_.end() ? maker->second(*this, view.handle, cv, canvas)
                                       : MakeControlItem(*this, view.handle, cv, canvas);
    // A control without an item gets no widget, and later refreshes pass it by.
    if (!item) continue;
    item->Refresh(cv);
    pw->by_id[cv.id] = item.get();
    pw->items.push_back(std::move(item));
  }
  // Read before the move below leaves `pw` empty. The panel must be in the map before WindowBuilt
  // and the adoption, which look it up by handle.
  const bool window = pw->window != nullptr;
  panels_[view.handle] = std::move(pw);
  if (window) Q_EMIT WindowBuilt(view.handle);

  // Tab controls adopt their pages: those of this panel, and the one this panel is a page of.
  auto adopt = [&](int owner) {
    // Refreshing a tab control makes it take its pages. Doing so for both this panel and its
    // parent covers either build order: a page built after its tab control is picked up through
    // the parent.
    auto o = panels_.find(owner);
    if (o == panels_.end()) return;
    for (const auto& item : o->second->items)
      if (item->kind() == ui::ControlKind::Tab) RefreshControl(owner, item->id());
  };
  adopt(view.handle);
  if (view.parent) adopt(view.parent);
}

void Renderer::DestroyPanel(int panel) {
  auto it = panels_.find(panel);
  if (it == panels_.end()) return;
  if (QWidget* w = it->second->window; w && w->isVisible()) {
    memory_.Keep(w, it->second->name);
    Q_EMIT WindowLeaving(panel);
  }
  // Menu bar and toolbar items go before the erase, which deletes the main window they belong to.
  std::erase_if(toolbars_, [panel](const auto& t) { return t.second->panel() == panel; });
  std::erase_if(menu_bars_, [panel](const auto& m) { return m.second->panel() == panel; });
  panels_.erase(it);
}

void Renderer::ApplyPanel(PanelWidgets& pw, const ui::PanelView& view) {
  pw.canvas->setEnabled(!view.dimmed);
  const QSize design(std::max(1, view.width), std::max(1, view.height));
  pw.canvas->SetDesign(design);
  // A tab page's size follows its tab control (TabItem); other embedded canvases keep
  // their panel's.
  if (!pw.window && !IsTabPage(pw.canvas) && pw.canvas->size() != design)
    pw.canvas->setFixedSize(design);
  // Embedded canvases are done here; a tab page's visibility is left to its tab control.
  if (!pw.window) {
    if (!IsTabPage(pw.canvas)) pw.canvas->setVisible(view.visible);
    return;
  }
  QWidget* w = pw.window;
  w->setWindowTitle(FromModel(view.title));
  // A popup is shown even when the model does not also call the panel visible.
  const bool show = view.visible || view.popup;
  // Changing a window's flags hides it; it is shown again below where it was.
  if (const bool frameless = !view.frame_visible;
      frameless != w->windowFlags().testFlag(Qt::FramelessWindowHint)) {
    const bool was_visible = w->isVisible();
    const QPoint at = w->pos();
    w->setWindowFlag(Qt::FramelessWindowHint, frameless);
    if (was_visible && show) {
      w->move(at);
      w->show();
    }
  }
  // Qt applies a new modality only when a window is next shown. A plain visible window that
  // becomes a popup is hidden here, made modal, and shown and raised again below.
  if (show && pw.modal != view.popup && w->isVisible()) w->hide();  // modality changes hidden
  if (!w->isVisible()) {
    w->setWindowModality(view.popup ? Qt::ApplicationModal : Qt::NonModal);
    pw.modal = view.popup;
  }
  if (show && !w->isVisible()) {
    if (!pw.placed) {
      // Placed only on its first show; later shows keep the position the operator left it in. A
      // remembered arrangement comes before the computed one.
      pw.placed = true;
      if (!memory_.Restore(w, view.name)) Place(pw, view);
    }
    w->show();
    w->raise();
    w->activateWindow();
    Q_EMIT PanelShown(pw.handle);
  } else if (!show && w->isVisible()) {
    memory_.Keep(w, view.name);
    Q_EMIT WindowLeaving(pw.handle);
    w->hide();
  }
}

void Renderer::ApplyFocus(PanelWidgets& pw, const ui::PanelView& view) {
  // Each request has its own number, so an ordinary redraw with the same number does not pull the
  // focus back from where the operator put it.
  if (view.focus_asked == pw.focus_given) return;
  // A request for a panel not on the screen yet waits until it shows.
  if (!pw.canvas || !pw.canvas->isVisible()) return;
  pw.focus_given = view.focus_asked;
  if (auto c = pw.by_id.find(view.active_control); c != pw.by_id.end()) c->second->TakeFocus();
}

void Renderer::Place(PanelWidgets& pw, const ui::PanelView& view) {
  QWidget* w = pw.window;
  const QScreen* screen = QGuiApplication::primaryScreen();
  QMainWindow* main = MainWindow();
  // Other windows open on the main window's screen, not necessarily the primary one.
  if (!pw.main && main && main->isVisible()) screen = main->screen();
  // The panel's own size, or the screen's room for it when that is less; the frame the
  // window manager adds stays on the screen too.
  QSize size = w->sizeHint().expandedTo(w->minimumSizeHint());
  // With 1920 by 1040 available, a window gets at most 1904 by 1000.
  if (screen) size = size.boundedTo(screen->availableGeometry().size() - kFrameAllowance);
  w->resize(size);
  if (!pw.main && main && main->isVisible()) {
    const QRect r = main->frameGeometry();
    // Three cases: centred over a visible main window, else at the panel's own position, else
    // centred on the screen. A position of 0, 0 counts as none given.
    w->move(r.center() - QPoint(w->width() / 2, w->height() / 2));
  } else if (view.left > 0 || view.top > 0) {
    w->move(view.left, view.top);
  } else if (screen) {
    w->move(screen->availableGeometry().center() - QPoint(w->width() / 2, w->height() / 2));
  }
  if (screen) {  // wholly on the screen, title bar first
    const QRect room = screen->availableGeometry();
    QPoint at = w->pos();
    // With room from 0 to 1919 and a width of 800, x is held to 0 to 1119, so 1500 becomes 1119.
    // The inner max keeps the upper bound from falling below the lower, which std::clamp does not
    // allow; a window too wide then starts at the left edge.
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - w->width())));
    at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - w->height())));
    w->move(at);
  }
}

void Renderer::RefreshControl(int panel, int control) {
  auto it = panels_.find(panel);
  if (it == panels_.end()) return;
  auto c = it->second->by_id.find(control);
  if (c == it->second->by_id.end()) return;
  // The text lines are fetched only for items that ask for them.
  const auto detail = c->second->WantsLines() ? ui::ViewDetail::Full : ui::ViewDetail::NoLines;
  if (auto view = ui_.ViewControl(panel, control, detail)) {
    c->second->Refresh(*view);
    Q_EMIT ControlRefreshed(panel, control);
  }
}

void Renderer::RefreshMenuBar(int menu_bar) {
  const auto view = ui_.ViewMenuBar(menu_bar);
  if (!view) {
    menu_bars_.erase(menu_bar);
    return;
  }
  auto p = panels_.find(view->panel);
  if (p == panels_.end() || !p->second->main_window) return;
  auto& item = menu_bars_[menu_bar];
  // Made on the first refresh after the main window exists, then reused; the lookup above leaves
  // an empty slot for it.
  if (!item) item = std::make_unique<MenuBarItem>(*this, view->panel, p->second->main_window);
  item->Refresh(*view);
}

void Renderer::RefreshToolbar(int toolbar) {
  const auto view = ui_.ViewToolbar(toolbar);
  if (!view) {
    toolbars_.erase(toolbar);
    return;
  }
  auto p = panels_.find(view->panel);
  if (p == panels_.end() || !p->second->main_window) return;
  auto& item = toolbars_[toolbar];
  if (!item) item = std::make_unique<ToolbarItem>(*this, view->panel, p->second->main_window);
  item->Refresh(*view);
}

void Renderer::RefreshProgress(int dialog) {
  const auto view = ui_.ViewProgress(dialog);
  auto it = progress_.find(dialog);
  if (!view) {
    if (it != progress_.end()) {
      delete it->second;
      progress_.erase(it);
    }
    return;
  }
  QProgressDialog* dlg = it == progress_.end() ? nullptr : it->second;
  if (!dlg) {
    dlg = new QProgressDialog(DialogParent());
    dlg->setWindowModality(Qt::ApplicationModal);
    // Without these two calls Qt would reset and hide the dialog at 100; here it stays until the
    // model drops it.
    dlg->setAutoClose(false);
    dlg->setAutoReset(false);
    dlg->setMinimumDuration(0);
    dlg->setRange(0, 100);
    dlg->setMinimumWidth(360);
    if (!view->cancel_allowed) dlg->setCancelButton(nullptr);
    // Cancelling only raises a flag the program polls, so it need not wait for the
    // model's loop, which is busy in the very callback that updates this dialog.
    connect(dlg, &QProgressDialog::canceled, this, [this, dialog] {
      ui_.UserCancelProgress(dialog);
      pending_->Mark([&](Pending::Batch& b) { b.progress.insert(dialog); });
    });
    progress_[dialog] = dlg;
  }
  dlg->setWindowTitle(FromModel(view->title));
  dlg->setLabelText(FromModel(view->label));
  // While a modal dialog is shown, setValue also runs pending events, so a click on Cancel can be
  // handled inside this call.
  dlg->setValue(std::clamp(view->percent, 0, 100));
  if (!dlg->isVisible()) {
    dlg->show();
    // Not a panel, so the signal carries 0.
    Q_EMIT PanelShown(0);
  }
}

void Renderer::RefreshStdio() {
  const ui::StdioView view = ui_.ViewStdio();
  if (!stdio_) {
    // Nothing is made until the window is first wanted; the remembered lines are empty then, so
    // the whole text is written at once.
    if (!view.visible) return;
    stdio_ = new QPlainTextEdit;
    stdio_->setObjectName(QStringLiteral("stdio"));
    stdio_->setWindowTitle(QStringLiteral("Standard Input/Output"));
    stdio_->setReadOnly(true);
    stdio_->setLineWrapMode(QPlainTextEdit::NoWrap);
    stdio_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    stdio_->resize(640, 360);
    stdio_->installEventFilter(this);
  }
  // Qt drops the oldest lines beyond this count; 0 means no limit.
  stdio_->setMaximumBlockCount(std::max(0, view.max_lines));
  // With a, b shown, a new text a, b, c only adds c, which keeps the operator's scroll position
  // and selection cheap to preserve. A text b, c, whose first line was dropped, does not start
  // with the old one and is written afresh.
  const bool appended = view.lines.size() >= stdio_lines_.size() &&
                        std::equal(stdio_lines_.begin(), stdio_lines_.end(), view.lines.begin());
  if (!appended) {
    stdio_->clear();
    stdio_lines_.clear();
  }
  for (std::size_t i = stdio_lines_.size(); i < view.lines.size(); ++i)
    stdio_->appendPlainText(FromModel(view.lines[i]));
  // Compared before the new lines are remembered; after a clear, any text counts as new.
  const bool grew = view.lines.size() > stdio_lines_.size();
  stdio_lines_ = view.lines;
  if (view.visible && !stdio_->isVisible()) {
    const QScreen* s = QGuiApplication::primaryScreen();
    const int top = view.top > 0 ? view.top
                    : s ? s->availableGeometry().center().y() - stdio_->height() / 2 : 0;
    stdio_->move(view.left, top);
    stdio_->show();
  } else if (!view.visible && stdio_->isVisible()) {
    stdio_->hide();
  }
  // Raised only for new text, so a redraw for other reasons does not push it in front again.
  if (view.visible && grew && view.bring_to_front) stdio_->raise();
}

void Renderer::ApplyCursor(bool wait) {
  wait_cursor_ = wait;
  ShowCursor();
}

void Renderer::ApplyBusy(bool busy) {
  if (!busy) {
    busy_timer_->stop();
    busy_long_ = false;
    // Leaves the wait cursor in place if the program asked for it itself.
    ShowCursor();
  } else if (!busy_long_ && !busy_timer_->isActive()) {
    // Work shorter than the delay shows no wait cursor. A running timer is not restarted, so the
    // delay counts from the first notice.
    busy_timer_->start(options_.busy_after_ms);
  }
}

void Renderer::ShowCursor() {
  // Two independent reasons share one cursor. Qt stacks override cursors, so exactly one is set
  // and later restored, however often this is called.
  const bool show = wait_cursor_ || busy_long_;
  if (show == cursor_shown_) return;
  cursor_shown_ = show;
  if (show) QApplication::setOverrideCursor(Qt::WaitCursor);
  else QApplication::restoreOverrideCursor();
}

// Closes a dialog by clicking its Cancel button, and returns whether it did. Panels with a
// callback are left to their program.
bool Renderer::Dismiss(int panel) {
  const std::optional<ui::PanelView> view = panel ? ui_.ViewPanel(panel) : std::nullopt;
  if (!view || view->has_callback) return false;
  for (const ui::ControlView& c : view->controls) {
    QString label = FromModel(c.label);
    // The double underscore marks the shortcut letter, so "__Cancel" also matches.
    label.remove(QStringLiteral("__"));
    if (c.kind != ui::ControlKind::Button || label != QLatin1String("Cancel") || !c.visible ||
        c.dimmed)
      continue;
    Act(panel, c.id, [panel, id = c.id](ui::Ui& u) { u.UserClick(panel, id); });
    return true;
  }
  return false;
}

// Returns 0 when the window belongs to no panel.
int Renderer::PanelOfWindow(const QWidget* w) const {
  for (const auto& [h, pw] : panels_)
    if (pw->window && pw->window.data() == w) return h;
  return 0;
}

// Sees the events of every widget in the application; returning true keeps the event from its
// widget.
bool Renderer::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && w == stdio_) return false;  // the operator may close the diagnostic window
    if (const int panel = w && w->isWindow() ? PanelOfWindow(w) : 0) {
      // The program decides what closing means (hide, discard, quit); a dialog whose
      // program does not say is closed as its Cancel closes it.
      event->ignore();
      if (!Dismiss(panel)) Act(panel, 0, [panel](ui::Ui& u) { u.UserClosePanel(panel); });
      return true;
    }
  } else if (event->type() == QEvent::KeyPress) {
    auto* w = qobject_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    // Qt offers an unhandled key to one parent after another. Taking it only at the focus widget,
    // or at the window when nothing has focus, reports each press once.
    if (w && (w == focus || (!focus && w->isWindow()))) {
      // A key on a control goes to the control's callback, then to its panel's.
      const QWidget* owner = w;
      // The focus may lie on an inner part of a control, so this climbs to the widget that carries
      // the control's id, or stops at the window.
      while (owner && !owner->isWindow() && !owner->property(kControlProperty).isValid())
        owner = owner->parentWidget();
      const bool on_control = owner && !owner->isWindow();
      const int key = ModelKey(static_cast<QKeyEvent*>(event), on_control);
      if (key && on_control) {
        const int panel = owner->property(kPanelProperty).toInt();
        const int control = owner->property(kControlProperty).toInt();
        // On a control, Esc both cancels the dialog and still reaches the control's callback.
        if (key == ui::kKeyEsc) Dismiss(PanelOfWindow(w->window()));
        Act(panel, control, [panel, control, key](ui::Ui& u) { u.UserControlKey(panel, control, key); });
        // The model moves a list's or ring's choice itself, and the widget follows it.
        return (key == ui::kKeyUp || key == ui::kKeyDown) && owner->property(kMovesProperty).toBool();
      }
      const int panel = key ? PanelOfWindow(w->window()) : 0;
      // Away from a control, an Esc that clicked Cancel is not sent on as a key as well.
      if (panel && !(key == ui::kKeyEsc && Dismiss(panel)))
        Act(panel, 0, [panel, key](ui::Ui& u) { u.UserKey(panel, key); });
    }
  }
  return false;
}

// ---- lookups --------------------------------------------------------------------------

QWidget* Renderer::Window(int panel) const {
  auto it = panels_.find(panel);
  return it == panels_.end() ? nullptr : it->second->window.data();
}

QWidget* Renderer::ControlWidget(int panel, int control) const {
  auto it = panels_.find(panel);
  if (it == panels_.end()) return nullptr;
  auto c = it->second->by_id.find(control);
  return c == it->second->by_id.end() ? nullptr : c->second->widget();
}

QMainWindow* Renderer::MainWindow() const {
  for (const auto& [h, pw] : panels_)
    if (pw->main_window) return pw->main_window;
  return nullptr;
}

QWidget* Renderer::DialogParent() const {
  // Searched from the end of the stack, so the newest visible popup becomes the parent and the
  // dialog does not open behind it.
  const std::vector<int> stack = ui_.PopupStack();
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if (QWidget* w = Window(*it); w && w->isVisible()) return w;
  // Over the program's window the operator works in: a message over the main window
  // would leave that one behind the main window once answered.
  if (QWidget* active = QApplication::activeWindow();
      active && active->isVisible() && PanelOfWindow(active))
    return active;
  return MainWindow();
}

QAction* Renderer::MenuAction(int menu_bar, int item) const {
  auto it = menu_bars_.find(menu_bar);
  return it == menu_bars_.end() ? nullptr : it->second->Action(item);
}

QAction* Renderer::ToolAction(int toolbar, int position) const {
  auto it = toolbars_.find(toolbar);
  return it == toolbars_.end() ? nullptr : it->second->Action(position);
}

QProgressDialog* Renderer::Progress(int dialog) const {
  auto it = progress_.find(dialog);
  return it == progress_.end() ? nullptr : it->second;
}

QPlainTextEdit* Renderer::Stdio() const { return stdio_; }

void Renderer::MakeItemsOf(std::string panel, int control, ItemMaker make) {
  // Replaces an earlier maker for the same control. Makers are used only while a panel is built,
  // so one already on the screen keeps its items until it is rebuilt.
  makers_[{std::move(panel), control}] = std::move(make);
}

}  // namespace qtui
