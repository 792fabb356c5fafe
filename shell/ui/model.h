#pragma once
// The panel model's private state, shared by the files that implement ui::Ui.
// One recursive mutex (`mu`) guards everything except the loop's queues, which have
// their own mutex (`qmu`, always taken after `mu`, never before). Listener calls and
// callbacks run with neither held.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <initializer_list>
#include <map>
#include <mutex>
#include <span>
#include <thread>

#include "shell/ui/ui.h"

namespace ui {

inline constexpr double kMinTimerInterval = 0.001;  // a zero interval would tick forever
inline constexpr int kMaxControlId = 65535;         // control ids index a table per panel

inline base::Clock::Duration Seconds(double s) {
  return std::chrono::duration_cast<base::Clock::Duration>(std::chrono::duration<double>(s));
}

struct AxisState {
  bool autoscale = true;
  double min = 0, max = 0;
};

/// A text box's recent line edits, for front ends that follow it (Ui::TextBoxChanges).
struct TextJournal {
  static constexpr std::size_t kKept = 256;
  std::uint64_t revision = 0;    // one step per edit or whole replacement
  std::uint64_t whole_at = 0;    // revision of the last whole replacement
  std::deque<TextEdit> edits;    // the edits that led to `revision`, oldest first
};

struct CtrlState {
  int id = 0;
  ControlKind kind = ControlKind::Label;
  std::string label, tooltip;
  int top = 0, left = 0, width = 0, height = 0;
  bool dimmed = false, visible = true, indicator = false, check_mode = false;
  int frame_colour = -1, text_colour = -1, on_colour = 0;
  Value value;
  std::vector<ListItem> items;
  int active_index = -1;
  std::deque<std::string> lines;
  int max_lines = 0;
  TextJournal journal;
  std::vector<Plot> plots;
  int next_plot = 1;
  std::vector<std::deque<double>> traces;
  int points_per_screen = 0;
  std::string x_label, y_label, tab_stops;
  bool y_log = false;
  AxisState x_axis, y_axis;
  std::optional<Value> min, max, increment;
  int precision = 3;
  std::string off_text, on_text;
  std::vector<int> tab_pages;
  std::vector<std::string> tab_labels;
  std::vector<bool> tab_dimmed;
  std::vector<bool> tab_hidden;
  int active_tab = 0;
  double timer_interval = 0;
  bool timer_enabled = false;
  base::Clock::TimePoint next_tick{};
  Callback callback;
};

/// History kept per strip-chart trace, so a long run keeps memory flat.
inline size_t StripHistory(const CtrlState& c) {
  return static_cast<size_t>(c.points_per_screen > 1 ? c.points_per_screen : 1) * 10;
}

struct PanelState {
  int handle = 0, parent = 0;
  std::string name, title;
  int top = 0, left = 0, width = 0, height = 0;
  bool visible = false, dimmed = false, frame_visible = true;
  int menu_bar = 0, toolbar = 0;
  int active_control = 0;       // the control that takes the keyboard, 0 = none asked
  std::uint64_t focus_asked = 0;  // counts the requests, so a repeated one shows again
  Callback callback;
  std::vector<CtrlState> controls;
  /// place[id] is the index of control `id` plus one, 0 for none: a run looks up its
  /// table and charts for every row, so a lookup is one load, not a search.
  std::vector<int> place;
};

struct MenuItemState {
  int id = 0;
  std::string label;
  bool separator = false, checkable = false, checked = false, dimmed = false;
  MenuCallback callback;
  std::vector<MenuItemState> items;
};

struct MenuBarState {
  int handle = 0, panel = 0;
  std::vector<MenuItemState> menus;
};

struct ToolbarState {
  int handle = 0, panel = 0, menu_bar = 0;
  bool visible = false;
  std::vector<ToolItemView> items;
};

struct StdioState {
  bool visible = false;
  int max_lines = 10000;
  bool bring_to_front = true, line_numbers = true;
  int left = 0, top = 0;
  std::deque<std::string> lines;
  bool last_open = false;  // the last line has no line feed yet
};

struct WorkerState {
  std::thread thread;
  std::atomic<bool> done{false};
  int result = 0;
  bool joined = false;
};

/// A callback-running request made off the UI thread, run by the loop.
struct Marshalled {
  std::function<int()> fn;
  int result = 0;
  bool finished = false;
};

/// One WaitForCommit in progress.
struct CommitWait {
  int panel = 0, control = 0;
  bool hit = false;
};

struct Ui::Impl {
  Impl(base::Clock& c, Operator& o) : clock(c), op(&o) {}

  base::Clock& clock;
  std::atomic<Operator*> op;
  std::atomic<Listener*> listener{nullptr};
  std::atomic<WaitMode> wait_mode{WaitMode::Auto};
  std::atomic<std::thread::id> ui_thread{std::this_thread::get_id()};

  mutable std::recursive_mutex mu;
  std::map<std::string, Resource> resources;
  std::map<std::string, Callback> callbacks;
  std::map<std::string, MenuCallback> menu_callbacks;
  std::map<int, PanelState> panels;  // handles grow, so this is load order
  std::map<int, MenuBarState> menu_bars;
  std::map<int, ToolbarState> toolbars;
  std::map<int, ProgressView> progress;
  std::map<int, std::shared_ptr<WorkerState>> workers;
  int next_panel = 1, next_menu_bar = 1, next_toolbar = 1, next_progress = 1,
      next_function = 1;
  std::vector<int> popups;
  int active_panel = 0;
  bool wait_cursor = false;
  StdioState stdio;
  std::vector<CommitWait*> commit_waits;

  std::mutex qmu;
  std::condition_variable qcv;
  std::deque<std::function<void()>> posted;
  std::deque<std::shared_ptr<Marshalled>> calls;
  bool quit = false;
  int quit_code = 0;
  int running_workers = 0;

  // Busy: operator actions running (`acting`) and, within them, waits for the operator
  // (`asking`), counted from any thread; `busy` is what the listener was last told.
  std::mutex busy_mu;
  int acting = 0, asking = 0;
  bool busy = false;
  /// Counts one more (+1) or one less (-1) of `acting` or `asking` and tells the listener
  /// when Busy changes. Call without `mu`.
  void CountBusy(int Impl::*counter, int step);
  /// Holds one count of `acting` or `asking` for its lifetime.
  class BusyCount {
   public:
    BusyCount(Impl& impl, int Impl::*counter) : impl_(impl), counter_(counter) {
      impl_.CountBusy(counter_, +1);
    }
    ~BusyCount() { impl_.CountBusy(counter_, -1); }
    BusyCount(const BusyCount&) = delete;
    BusyCount& operator=(const BusyCount&) = delete;

   private:
    Impl& impl_;
    int Impl::*counter_;
  };

  using Lock = std::unique_lock<std::recursive_mutex>;
  Lock Locked() const { return Lock(mu); }

  // Lookups; call with `mu` held.
  PanelState* FindPanel(int panel);
  const PanelState* FindPanel(int panel) const;
  /// kOk and *out set, or kErrBadPanel / kErrBadControl.
  int Find(int panel, int control, CtrlState** out);
  int Find(int panel, int control, const CtrlState** out) const;
  /// As Find, and kErrBadAttribute unless the control is of one of `kinds`.
  template <class C>
  int FindOf(int panel, int control, std::initializer_list<ControlKind> kinds, C** out) const {
    const CtrlState* c = nullptr;
    if (int rc = Find(panel, control, &c); rc < 0) return rc;
    for (ControlKind k : kinds)
      if (c->kind == k) {
        *out = const_cast<C*>(c);
        return kOk;
      }
    return kErrBadAttribute;
  }
  MenuItemState* FindMenuItem(int menu_bar, int item, bool* blocked_by_menu = nullptr);
  /// Whether the operator may act on `panel` now (kOk or kErrBlocked / kErrBadPanel).
  int InputAllowed(int panel) const;
  bool IsHeadless() const;
  bool OnUiThread() const { return std::this_thread::get_id() == ui_thread.load(); }

  // Listener notifications; call without `mu`.
  void NotifyPanel(int panel);
  void NotifyControl(int panel, int control);
  void NotifyMenu(int menu_bar);
  void NotifyToolbar(int toolbar);
  void NotifyProgress(int dialog);
  void NotifyStdio();

  /// Runs `fn` on the UI thread: at once when called there, else queued for the loop
  /// while the caller waits for its result.
  int OnUi(std::function<int()> fn);
  /// Runs a control's (control > 0) or panel's (control == 0) callback; 0 when it has
  /// none. Call without `mu`.
  int Dispatch(int panel, int control, Event e, int data1, int data2);
  /// Marks the WaitForCommit calls that this operator commit ends.
  void NoteCommit(int panel, int control);

  // Loop pieces (event_loop.cpp).
  bool RunOneCall();
  bool RunOnePosted();
  /// The due tick that comes first (enabled, undimmed timers), if any at or before `t`.
  bool NextTick(base::Clock::TimePoint t, int* panel, int* control,
                base::Clock::TimePoint* due) const;
  bool RunDueTick();
  /// Returns once `w` has finished; on the UI thread it serves marshalled calls meanwhile.
  void AwaitWorker(WorkerState& w);
  /// Blocks until something may be runnable. False: nothing can ever happen (headless).
  bool Idle();
};

// Value conversion shared by controls and attributes (values.cpp).
/// Converts `v` to the data type of `like`; numeric-to-numeric only.
int ConvertLike(const Value& like, const Value& v, Value* out);
int ToInt(const Value& v, int* out);
int ToDouble(const Value& v, double* out);
bool SameValue(const Value& a, const Value& b);
/// Clamps a numeric `v` to the optional limits (both in v's type after conversion).
Value Clamp(const Value& v, const std::optional<Value>& min, const std::optional<Value>& max);
/// The index of the item whose value equals `v`, or -1.
int IndexOfItem(const std::vector<ListItem>& items, const Value& v);
bool ItemInRange(const CtrlState& c, int index);
/// Selects item `index` (-1 = none): a ring's value is its chosen item's.
void SelectItem(CtrlState& c, int index);
/// Stores `v` as the control's value with its kind's rules (conversion, limits,
/// ring/list selection, text box contents).
int StoreValue(CtrlState& c, const Value& v);
/// The text box's contents as one string.
std::string JoinLines(const std::deque<std::string>& lines);
/// Splits text into lines at line feeds; a final line feed ends the last line.
std::vector<std::string> SplitLines(const std::string& text);
void TrimLines(std::deque<std::string>& lines, int max_lines);
/// A text box's TrimLines, noted in its journal.
void TrimLines(CtrlState& c);
/// Notes in the text box's journal that lines changed: an edit, or the whole box.
void NoteTextEdit(CtrlState& c, int index, int removed, std::span<const std::string> inserted);
void NoteWholeText(CtrlState& c);

/// Tool `position` of `toolbar`: kOk, or kErrBadMenu / kErrBadIndex. Call with `mu` held.
int FindTool(Ui::Impl& impl, int toolbar, int position, ToolbarState** bar,
             ToolItemView** tool);

/// Toolbar toggles bound to a menu item follow its check mark; returns the toolbars
/// whose toggles changed. Call with `mu` held.
std::vector<int> MirrorCheck(Ui::Impl& impl, int menu_bar, int item, bool checked);

ControlView MakeControlView(const CtrlState& c, ViewDetail detail = ViewDetail::Full);

}  // namespace ui
