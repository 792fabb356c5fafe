#pragma once
// The one Qt renderer of the panel model: a widget per model control, windows for
// top-level panels (the main panel with its menu bar and toolbar), tab widgets whose
// pages are the child panels' canvases, the progress dialogs, the diagnostic
// standard-output window and the wait cursor.
//
// Threads: Listener calls arrive on any thread; they only mark what is stale and wake
// the GUI thread, which redraws from the model's snapshots (coalesced, at most once per
// `coalesce_ms`). Operator actions are posted to the model's loop thread, never run on
// the GUI thread, so callbacks keep running one at a time where the program expects
// them. Construct, use and destroy the renderer on the GUI thread.

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shell/qt/window_memory.h"
#include "shell/ui/ui.h"

class QAction;
class QMainWindow;
class QMenu;
class QPlainTextEdit;
class QProgressDialog;
class QSettings;
class QTimer;
class QToolBar;
class QWidget;

namespace qtui {

class ControlItem;
class MenuBarItem;
class ToolbarItem;
struct PanelWidgets;

/// What a control widget needs from its renderer.
class Host {
 public:
  virtual ~Host() = default;
  virtual ui::Ui& model() = 0;
  /// Runs `action` on the model's loop thread, then redraws (panel, control) from the
  /// model so that a refused action leaves the widget as the model has it.
  virtual void Act(int panel, int control, std::function<void(ui::Ui&)> action) = 0;
  /// The canvas of a loaded panel (tab pages), nullptr if unknown.
  virtual QWidget* Canvas(int panel) = 0;
  /// Where file choosers start.
  virtual const WindowMemory& memory() const = 0;
  /// Menu `menu` of a menu bar was just built as `m` (the front end may add to it).
  virtual void MenuBuilt(int /*menu*/, QMenu* /*m*/) {}
  /// A toolbar's buttons were just made anew on `bar` (the front end may add to it).
  virtual void ToolbarBuilt(QToolBar* /*bar*/) {}
};

struct RendererOptions {
  int coalesce_ms = 40;  // shortest gap between two redraws
  /// How long the program may be at work on an operator's action before the cursor
  /// says so (stop and disconnect, for one, take seconds).
  int busy_after_ms = 300;
  /// Where window sizes and places are kept between runs; none are kept without.
  QSettings* settings = nullptr;
  /// Adds the front end's own actions to menu `menu` each time it is built as `m`.
  std::function<void(int menu, QMenu* m)> extend_menu;
};

class Renderer final : public QObject, public ui::Listener, public Host {
  Q_OBJECT

 public:
  explicit Renderer(ui::Ui& ui, RendererOptions options = {});
  ~Renderer() override;

  // ui::Listener — any thread.
  void PanelChanged(int panel) override;
  void ControlChanged(int panel, int control) override;
  void MenuChanged(int menu_bar) override;
  void ToolbarChanged(int toolbar) override;
  void ProgressChanged(int dialog) override;
  void StdioChanged() override;
  void CursorChanged(bool wait) override;
  void Quit() override;
  void BusyChanged(bool busy) override;

  // Host.
  ui::Ui& model() override { return ui_; }
  void Act(int panel, int control, std::function<void(ui::Ui&)> action) override;
  QWidget* Canvas(int panel) override;
  void MenuBuilt(int menu, QMenu* m) override {
    if (options_.extend_menu) options_.extend_menu(menu, m);
    Q_EMIT MenuMade(menu, m);
  }
  void ToolbarBuilt(QToolBar* bar) override { Q_EMIT ToolbarMade(bar); }

  /// Redraws everything that is stale, now (GUI thread).
  void Flush();
  /// Marks every panel, menu and toolbar stale and redraws them (GUI thread).
  void SyncAll();

  // Lookups (GUI thread), nullptr when absent.
  QWidget* Window(int panel) const;              // a top-level panel's window
  QWidget* ControlWidget(int panel, int control) const;
  QMainWindow* MainWindow() const;
  /// The window dialogs should sit over: the top modal panel, else the program's window
  /// the operator works in, else the main window.
  QWidget* DialogParent() const;
  QAction* MenuAction(int menu_bar, int item) const;
  QAction* ToolAction(int toolbar, int position) const;
  QProgressDialog* Progress(int dialog) const;
  QPlainTextEdit* Stdio() const;
  const WindowMemory& memory() const override { return memory_; }

  /// Makes the widgets of control `control` on panels named `panel` with `make` instead of
  /// the kind's own (before the panel is loaded): a front end's own view of one control.
  using ItemMaker = std::function<std::unique_ptr<ControlItem>(Host&, int panel, const ui::ControlView&,
                                                               QWidget* canvas)>;
  void MakeItemsOf(std::string panel, int control, ItemMaker make);

 Q_SIGNALS:
  /// A top-level panel's window was made (before it is first shown).
  void WindowBuilt(int panel);
  /// A top-level panel's window was shown.
  void PanelShown(int panel);
  /// A top-level panel's window is about to be hidden or to go.
  void WindowLeaving(int panel);
  /// The model's run loop was told to end.
  void QuitRequested();
  /// A control's widgets were redrawn from the model (also for each control of a
  /// redrawn panel).
  void ControlRefreshed(int panel, int control);
  /// Menu `menu` of a menu bar was built as `m`; a toolbar's buttons were made on `bar`.
  void MenuMade(int menu, QMenu* m);
  void ToolbarMade(QToolBar* bar);

 private:
  struct Pending;

  void Wake();
  void RefreshPanel(int panel);
  void BuildPanel(const ui::PanelView& view);
  void DestroyPanel(int panel);
  void ApplyPanel(PanelWidgets& pw, const ui::PanelView& view);
  /// Sizes and places a window shown for the first time with nothing kept of it.
  void Place(PanelWidgets& pw, const ui::PanelView& view);
  /// Gives the keyboard to the control the model asked for, once per request.
  void ApplyFocus(PanelWidgets& pw, const ui::PanelView& view);
  void RefreshControl(int panel, int control);
  void RefreshMenuBar(int menu_bar);
  void RefreshToolbar(int toolbar);
  void RefreshProgress(int dialog);
  void RefreshStdio();
  void ApplyCursor(bool wait);
  void ApplyBusy(bool busy);
  /// Shows the wait cursor while the model asks for it or the program is long at work.
  void ShowCursor();
  bool eventFilter(QObject* watched, QEvent* event) override;
  int PanelOfWindow(const QWidget* w) const;
  /// Closing or Esc on a dialog whose program does not listen to its panel: a click on
  /// its Cancel button, when it has one it can use. Whether it had.
  bool Dismiss(int panel);

  ui::Ui& ui_;
  RendererOptions options_;
  WindowMemory memory_;
  std::shared_ptr<Pending> pending_;
  QTimer* timer_;
  qint64 last_flush_ms_ = -1'000'000;
  std::map<int, std::unique_ptr<PanelWidgets>> panels_;
  std::map<std::pair<std::string, int>, ItemMaker> makers_;
  std::map<int, std::unique_ptr<MenuBarItem>> menu_bars_;
  std::map<int, std::unique_ptr<ToolbarItem>> toolbars_;
  std::map<int, QProgressDialog*> progress_;
  QPlainTextEdit* stdio_ = nullptr;
  std::vector<std::string> stdio_lines_;
  bool wait_cursor_ = false;
  bool busy_long_ = false;
  bool cursor_shown_ = false;
  QTimer* busy_timer_;
};

}  // namespace qtui
