#pragma once
// The user-interface platform: a retained, toolkit-neutral, thread-safe panel model.
// The program talks only to ui::Ui. A front end (the headless runtime in tests and
// tools, or the Qt renderer) shows the model, answers popups through an Operator and
// feeds the operator's actions back through the User* calls.
//
// Conventions: handles are positive ints, failures negative status codes (kErr*).
// Control ids are the constants of the panel definitions in resources/. Texts are
// Windows-1252 bytes; list item texts keep the list escape codes (ESC "p80c1",
// ESC "fgA0A0A0", ESC "p120l") exactly as set: the program parses them, front ends
// interpret them.
//
// Threads: every call may come from any thread (one recursive mutex guards the model).
// Callbacks run on the UI thread only, one at a time: the thread that made the model
// until another one calls BindUiThread or RunUserInterface.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/clock.h"

namespace ui {

// ---- status codes -------------------------------------------------------------------
inline constexpr int kOk = 0;
inline constexpr int kErrBadPanel = -1;       // no such panel handle
inline constexpr int kErrBadControl = -2;     // no such control on that panel
inline constexpr int kErrBadResource = -3;    // resource file or panel id unknown
inline constexpr int kErrBadAttribute = -4;   // attribute not valid for this kind
inline constexpr int kErrBadValue = -5;       // value of the wrong type or out of range
inline constexpr int kErrBadIndex = -6;       // list/line/item index out of range
inline constexpr int kErrBadMenu = -7;        // no such menu bar or item
inline constexpr int kErrBlocked = -8;        // input refused: a modal popup is up
inline constexpr int kErrNoCallback = -9;     // callback name not registered
inline constexpr int kErrBadFunction = -10;   // no such scheduled function
inline constexpr int kErrNoEvents = -11;      // headless: nothing left that could end the wait
inline constexpr int kErrQuit = -12;          // the loop was told to quit during the wait

// ---- events -------------------------------------------------------------------------
enum class Event : int {
  Commit = 1,
  ValueChanged,
  LeftClick,
  LeftDoubleClick,
  RightClick,
  RightDoubleClick,
  KeyPress,     // event_data1 = key code (see Key*)
  Close,        // panel closed by the operator
  TimerTick,    // event_data1 unused; timer controls only
  GotFocus,
  LostFocus,
  Discard,
};
const char* EventName(Event e);

// Key codes for KeyPress: a character, optionally or-ed with modifier bits.
inline constexpr int kKeyMenuModifier = 0x00100000;  // the platform's menu key (Ctrl)
inline constexpr int kKeyShiftModifier = 0x00200000;
inline constexpr int kKeyEnter = 0x0500;
inline constexpr int kKeyEsc = 0x0600;
inline constexpr int kKeyUp = 0x0700;
inline constexpr int kKeyDown = 0x0800;
constexpr int KeyCtrl(char c) { return kKeyMenuModifier | static_cast<unsigned char>(c); }

/// (panel, control, event, callback datum, event data 1, event data 2) -> 0 normally.
using Callback = std::function<int(int panel, int control, Event event, void* data,
                                   int event_data1, int event_data2)>;
/// (menu bar, menu item, callback datum, panel).
using MenuCallback = std::function<void(int menu_bar, int item, void* data, int panel)>;

// ---- values and attributes ------------------------------------------------------------
using Value = std::variant<int, double, std::string>;

enum class ControlKind {
  Numeric,       // int or double value, min/max/increment/precision
  String,        // one-line text input
  Label,         // text message (value = text)
  Button,        // command button: commit on click
  ToggleButton,  // int 0/1
  BinarySwitch,  // int 0/1 with two labels
  Ring,          // choice of items (label, value); value = the chosen item's value
  ListBox,       // items with optional check marks and escape codes
  TextBox,       // multi-line text, line oriented
  Graph,         // X-Y plots
  StripChart,    // scrolling traces
  Led,           // int 0/1 indicator, with on colour
  Timer,         // invisible; TimerTick every interval while enabled
  Tab,           // tab control whose pages are child panels
  Picture,       // decoration / image
};

enum class Attr {
  Dimmed,         // int 0/1
  Visible,        // int 0/1
  Label,          // string
  Tooltip,        // string
  Top, Left, Width, Height,  // int pixels
  FrameColour,    // int 0xRRGGBB
  TextColour,     // int 0xRRGGBB
  OnColour,       // int 0xRRGGBB (LED, switch)
  Min, Max, Increment,  // numeric limits (same type as the value)
  Precision,      // int digits for double numerics
  Indicator,      // int 1 = the operator cannot change it
  TimerInterval,  // double seconds
  TimerEnabled,   // int 0/1
  CheckMode,      // list box: int 1 = items carry check marks
  TabStops,       // list box: string of pixel positions "60 160 260" (default columns)
  XLabel, YLabel, // graph / strip chart axis names
  YLogScale,      // graph: int 1 = logarithmic Y mapping, 0 = linear
  PointsPerScreen,// strip chart: int
  TraceCount,     // strip chart: int
  MaxLines,       // text box: int (0 = unlimited)
};

enum class PanelAttr {
  Title,          // string
  Visible,        // int 0/1
  Dimmed,         // int 0/1 (a dimmed tab page is unusable)
  Top, Left, Width, Height,
  WindowFrameVisible,  // int 0/1 (the diagnostic toggle switches this)
};

enum class MenuAttr { Dimmed, Checked, Label };

// ---- declarative panel resources --------------------------------------------------------
struct RingItem {
  std::string label;
  Value value;
};

struct ControlDef {
  int id = 0;
  ControlKind kind = ControlKind::Label;
  std::string label;             // caption shown beside or on the control
  int top = 0, left = 0, width = 80, height = 20;
  std::string callback;          // name in the callback table; empty = none
  Value value = 0;               // initial value (type fixes the value's data type)
  std::vector<RingItem> items;   // rings; list boxes may start filled too
  std::optional<Value> min, max, increment;
  int precision = 3;
  bool indicator = false;
  bool check_mode = false;       // list boxes with check marks
  bool visible = true;
  bool dimmed = false;
  double timer_interval = 1.0;   // timers
  bool timer_enabled = true;
  int trace_count = 1;           // strip charts
  int points_per_screen = 100;
  std::string off_text, on_text; // binary switches
  int on_colour = 0x00C000;      // LEDs
};

struct MenuItemDef {
  int id = 0;
  std::string label;             // empty with separator = true
  std::string callback;          // menu callback name
  bool separator = false;
  bool checkable = false;
  bool checked = false;
  std::vector<MenuItemDef> items;  // a menu's items; empty for items
};

struct MenuBarDef {
  int id = 0;
  std::vector<MenuItemDef> menus;  // each menu is a MenuItemDef with items
};

struct PanelDef {
  int id = 0;                    // resource panel id
  std::string name;              // role name, e.g. "panelHandle"
  std::string title;
  int width = 400, height = 300;
  std::string callback;          // panel callback name (Close, KeyPress, ...)
  std::vector<ControlDef> controls;
  std::optional<MenuBarDef> menu_bar;
};

/// A panel resource file ("quenda.uir") as data.
struct Resource {
  std::string file_name;
  std::vector<PanelDef> panels;
};

// ---- what front ends ask the operator ----------------------------------------------------
enum class FileMode { Load, Save };

struct FileRequest {
  std::string default_dir;
  std::string default_name;
  std::string pattern;           // e.g. "*.qcf"
  std::string title;
  FileMode mode = FileMode::Load;
  bool restrict_extension = false;
};

/// Answers the popups. Headless: a script of expected popups; Qt: real dialogs.
/// Calls arrive on any thread and block that thread until answered.
class Operator {
 public:
  virtual ~Operator() = default;
  virtual void Message(const std::string& title, const std::string& text) = 0;
  /// 1 = yes, 0 = no.
  virtual int Confirm(const std::string& title, const std::string& text) = 0;
  /// 0 = cancelled, 1 = an existing file chosen, 2 = a new file name given.
  virtual int SelectFile(const FileRequest& request, std::string* path) = 0;
  /// 0 = cancelled, 1 = chosen.
  virtual int SelectDirectory(const std::string& default_dir, const std::string& title,
                              std::string* path) = 0;
};

/// Notified after the model changed; front ends redraw from the model. Called on the
/// thread that made the change, with no model lock held.
class Listener {
 public:
  virtual ~Listener() = default;
  virtual void PanelChanged(int panel) = 0;                  // attributes, shown/hidden, popup
  virtual void ControlChanged(int panel, int control) = 0;   // value, attribute, items, plots
  virtual void MenuChanged(int menu_bar) = 0;
  virtual void ToolbarChanged(int toolbar) = 0;
  virtual void ProgressChanged(int dialog) = 0;
  virtual void StdioChanged() = 0;
  virtual void CursorChanged(bool wait) = 0;
  virtual void Quit() = 0;                                   // the run loop was told to end
  /// Ui::Busy changed; any thread. A front end may show a busy cursor once it lasts.
  virtual void BusyChanged(bool /*busy*/) {}
};

// ---- read-only views for front ends and tests -------------------------------------------
struct ListItem {
  std::string label;             // with escape codes
  Value value;
  bool checked = false;
};

/// How a graph draws a plot: a line through its points, or a bar from the zero line
/// to each point (spectra).
enum class PlotStyle { Line, Bars };

struct Plot {
  int handle = 0;
  std::vector<double> x, y;      // x empty for Y-only plots
  int colour = 0xFFFF00;
  PlotStyle style = PlotStyle::Line;
};

struct ControlView {
  int id = 0;
  ControlKind kind{};
  std::string label, tooltip;
  int top = 0, left = 0, width = 0, height = 0;
  bool dimmed = false, visible = true, indicator = false, check_mode = false;
  bool has_callback = false;     // the program listens to the control's events
  int frame_colour = -1, text_colour = -1, on_colour = 0;
  Value value;
  std::vector<ListItem> items;   // rings and list boxes
  int active_index = -1;         // rings and list boxes
  std::vector<std::string> lines;      // text boxes (empty with ViewDetail::NoLines)
  std::uint64_t text_revision = 0;     // text boxes: see Ui::TextBoxChanges
  std::vector<Plot> plots;             // graphs
  std::vector<std::vector<double>> traces;  // strip charts, newest last
  std::string x_label, y_label;
  std::optional<Value> min, max, increment;
  int precision = 3;
  std::string off_text, on_text;
  std::vector<int> tab_pages;    // tab controls: page panel handles in order
  int active_tab = 0;
  std::vector<bool> tab_dimmed;
  std::vector<bool> tab_hidden;  // a hidden page has no tab at all
  std::vector<std::string> tab_labels;
  bool x_autoscale = true, y_autoscale = true;
  bool y_log = false;            // graphs: logarithmic Y mapping
  double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
  std::string tab_stops;
  int max_lines = 0;
  double timer_interval = 0;
  bool timer_enabled = false;
  int points_per_screen = 0;
};

struct PanelView {
  int handle = 0;
  int parent = 0;                // 0 for top-level; the tab owner for tab pages
  std::string name, title;
  int top = 0, left = 0, width = 0, height = 0;
  bool visible = false, dimmed = false, popup = false, frame_visible = true;
  bool has_callback = false;     // the program listens to the panel's close and keys
  int menu_bar = 0;
  int toolbar = 0;
  int active_control = 0;        // the control given the keyboard focus (SetActiveCtrl)
  std::uint64_t focus_asked = 0; // grows with every SetActiveCtrl: a front end applies it once
  std::vector<ControlView> controls;   // in definition order
};

struct MenuItemView {
  int id = 0;
  std::string label;
  bool separator = false, checkable = false, checked = false, dimmed = false;
  std::vector<MenuItemView> items;
};

struct MenuBarView {
  int handle = 0;
  int panel = 0;
  std::vector<MenuItemView> menus;
};

enum class ToolKind { Button, Toggle, Separator };

struct ToolItemView {
  ToolKind kind = ToolKind::Button;
  std::string tooltip, icon_path;
  int menu_item = 0;
  bool dimmed = false, on = false;
};

struct ToolbarView {
  int handle = 0;
  int panel = 0;
  int menu_bar = 0;
  bool visible = false;
  std::vector<ToolItemView> items;   // position p is items[p - 1]
};

struct ProgressView {
  int handle = 0;
  std::string title, label;
  int percent = 0;
  bool cancel_allowed = false, cancel_requested = false;
};

struct StdioView {
  bool visible = false;
  int max_lines = 0;
  bool bring_to_front = true, line_numbers = true;
  int left = 0, top = 0;
  std::vector<std::string> lines;
};

/// One change of a text box's lines: `removed` lines taken out at `index`, then
/// `inserted` put in there.
struct TextEdit {
  int index = 0;
  int removed = 0;
  std::vector<std::string> inserted;
};

/// A text box's lines since a revision: the edits in order, or, when the box was
/// replaced whole since then (or the edits are no longer kept), all of its lines.
struct TextChanges {
  std::uint64_t revision = 0;    // the box's revision these bring a copy up to
  bool whole = false;
  std::vector<std::string> lines;  // whole: every line
  std::vector<TextEdit> edits;     // otherwise: from the asked revision on
};

/// What a control snapshot holds: everything, or all but a text box's lines (a front
/// end that follows the box through TextBoxChanges need not copy them on each change).
enum class ViewDetail { Full, NoLines };

/// When a wait may fail instead of blocking. Auto: headless while no Listener is set
/// (a front end that shows the model sets one and then waits block for the operator).
enum class WaitMode { Auto, Headless, Interactive };

// ---- the model ---------------------------------------------------------------------------
class Ui {
 public:
  /// `clock` drives timers, Delay and SecondsSinceStart; `op` answers popups.
  Ui(base::Clock& clock, Operator& op);
  ~Ui();
  Ui(const Ui&) = delete;
  Ui& operator=(const Ui&) = delete;

  base::Clock& clock();
  void SetOperator(Operator& op);
  void SetListener(Listener* listener);  // one listener; nullptr to remove
  void SetWaitMode(WaitMode mode);

  // Resources and callbacks (names in definitions resolve through these tables).
  void RegisterResource(const Resource& resource);
  void RegisterCallback(const std::string& name, Callback fn);
  void RegisterMenuCallback(const std::string& name, MenuCallback fn);

  // Panels.
  /// Loads panel `resource_id` of `file` as a child of `parent` (0 = top level).
  int LoadPanel(int parent, const std::string& file, int resource_id);
  int DisplayPanel(int panel);
  int HidePanel(int panel);
  int DiscardPanel(int panel);
  /// Shows the panel as a modal popup: input to every other panel is refused until
  /// RemovePopup (or HidePanel / DiscardPanel of it). Popups stack.
  int InstallPopup(int panel);
  int RemovePopup(int panel);  // 0 = the top one
  int SetActivePanel(int panel);
  int ActivePanel() const;
  /// Gives `control` the panel's keyboard focus (a text box with its cursor at the end).
  int SetActiveCtrl(int panel, int control);
  /// The control last given the focus, 0 when none was.
  int GetActiveCtrl(int panel, int* control) const;
  int SetPanelAttr(int panel, PanelAttr attr, const Value& v);
  int GetPanelAttr(int panel, PanelAttr attr, Value* v) const;
  std::string PanelTitle(int panel) const;
  int PanelMenuBar(int panel) const;            // the menu bar handle, 0 if none
  int PanelByName(const std::string& name) const;  // latest loaded with that role name

  // Tab controls: existing panels become pages (parent = the tab's panel).
  int AttachTabPages(int panel, int tab_control, const std::vector<int>& pages,
                     const std::vector<std::string>& labels);
  int SetTabPageDimmed(int panel, int tab_control, int index, bool dimmed);
  /// A hidden page loses its tab: the operator can neither see nor choose it.
  int SetTabPageVisible(int panel, int tab_control, int index, bool visible);
  int SetActiveTabPage(int panel, int tab_control, int index);
  int GetActiveTabPage(int panel, int tab_control, int* index) const;

  // Controls. A value keeps the data type of its definition's value: numbers convert
  // between int and double (rounded), numerics clamp to min/max, text and numbers never
  // mix (kErrBadValue). Rings and list boxes select the item with that value; a list
  // box's value is its selected item's; a text box's is its lines joined by line feeds.
  int SetValue(int panel, int control, const Value& v);
  int GetValue(int panel, int control, Value* v) const;
  int GetInt(int panel, int control, int* v) const;      // int or rounded double
  int GetDouble(int panel, int control, double* v) const;
  int GetString(int panel, int control, std::string* v) const;
  int SetAttr(int panel, int control, Attr attr, const Value& v);
  int GetAttr(int panel, int control, Attr attr, Value* v) const;
  /// Same attribute on several controls of one panel.
  int SetAttrOnList(int panel, const std::vector<int>& controls, Attr attr, const Value& v);

  // Lists and rings (index -1 = at the end for inserts).
  int InsertItem(int panel, int control, int index, const std::string& label,
                 const Value& value);
  int ReplaceItem(int panel, int control, int index, const std::string& label,
                  const Value& value);
  int DeleteItems(int panel, int control, int index, int count);  // count -1 = to the end
  int ClearList(int panel, int control);
  int ItemCount(int panel, int control, int* count) const;
  int ItemLabel(int panel, int control, int index, std::string* label) const;
  int ItemValue(int panel, int control, int index, Value* value) const;
  int IndexOfValue(int panel, int control, const Value& value, int* index) const;
  int SetActiveIndex(int panel, int control, int index);  // rings: also sets the value
  int GetActiveIndex(int panel, int control, int* index) const;
  int CheckItem(int panel, int control, int index, bool checked);
  int IsItemChecked(int panel, int control, int index, bool* checked) const;
  int CheckedCount(int panel, int control, int* count) const;

  // Text boxes.
  int AppendLine(int panel, int control, const std::string& line);
  int AppendLine(int panel, int control, std::string&& line);
  int InsertLine(int panel, int control, int index, const std::string& line);
  int InsertLine(int panel, int control, int index, std::string&& line);
  int GetLine(int panel, int control, int index, std::string* line) const;
  int LineCount(int panel, int control, int* count) const;
  int LineLength(int panel, int control, int index, int* length) const;
  int DeleteLines(int panel, int control, int index, int count);
  /// Appends *line and takes out the line at `index` in one step, handing that line
  /// back in *line: a table that scrolls once per reading keeps its length, and the
  /// storage of the line that left carries the next. kErrBadIndex (and nothing done)
  /// when the box has no line `index`. Meant for a line near the top: the lines above
  /// it move.
  int RollLine(int panel, int control, int index, std::string* line);
  int ResetTextBox(int panel, int control, const std::string& text);

  // Graphs and strip charts.
  int PlotXY(int panel, int control, const std::vector<double>& x,
             const std::vector<double>& y, int colour,
             PlotStyle style = PlotStyle::Line);   // plot handle > 0
  int PlotY(int panel, int control, const std::vector<double>& y, int colour,
            PlotStyle style = PlotStyle::Line);
  int DeletePlots(int panel, int control, int plot = -1);  // -1 = all
  int SetAxisScaling(int panel, int control, bool x_axis, bool autoscale, double min,
                     double max);
  /// Appends points: `values` holds `points` groups of one value per trace.
  int PlotStrip(int panel, int control, const std::vector<double>& values);
  int ClearStrip(int panel, int control);

  // Menus.
  int SetMenuAttr(int menu_bar, int item, MenuAttr attr, const Value& v);
  int GetMenuAttr(int menu_bar, int item, MenuAttr attr, Value* v) const;

  // Toolbar (positions count from 1, separators included).
  int CreateToolbar(int panel, int menu_bar);
  int InsertToolItem(int toolbar, int position, ToolKind kind, const std::string& tooltip,
                     const std::string& icon_path, int menu_item);
  int SetToolItemDimmed(int toolbar, int position, bool dimmed);
  int GetToolItemDimmed(int toolbar, int position, bool* dimmed) const;
  int SetToolItemOn(int toolbar, int position, bool on);
  int DisplayToolbar(int toolbar);

  // Popups (block the caller until the operator answers).
  void MessagePopup(const std::string& title, const std::string& text);
  int ConfirmPopup(const std::string& title, const std::string& text);
  int FileSelectPopup(const FileRequest& request, std::string* path);
  int DirSelectPopup(const std::string& default_dir, const std::string& title,
                     std::string* path);
  int CreateProgressDialog(const std::string& title, const std::string& label,
                           bool cancel_allowed);
  /// Returns 1 when the operator asked to cancel, else 0; negative for a bad handle.
  int UpdateProgressDialog(int dialog, int percent, const std::string& label);
  int DiscardProgressDialog(int dialog);
  void SetWaitCursor(bool on);
  bool WaitCursor() const;
  /// Whether the program is at work on an operator's action (a posted action still
  /// running) rather than waiting for the operator (a popup, a wait for a commit).
  bool Busy() const;

  // Event loop.
  /// Makes the calling thread the UI thread from now on. A program whose start-up (which
  /// already runs callbacks) and loop run on a thread other than the model's maker binds
  /// that thread before anything else, so no order of creation can leave a callback
  /// queued for a thread that never serves it.
  void BindUiThread();
  /// Runs callbacks for posted operator actions and due timer ticks until
  /// QuitUserInterface; returns its code. Binds the calling thread as the UI thread.
  int RunUserInterface();
  void QuitUserInterface(int code);
  /// Runs what is pending now (posted actions, each due timer once) and returns. Only
  /// the UI thread runs anything; elsewhere it does nothing.
  void ProcessSystemEvents();
  /// Runs pending actions until the operator commits `control` on `panel` (a User*
  /// action; its callback has run); returns kOk then, kErrQuit when the loop is told to
  /// quit first (the quit stays for the outer loop), kErrBadPanel if the panel goes.
  /// Headless: timers advance the clock; with no posted action, no enabled timer and
  /// no running worker the wait fails with kErrNoEvents instead of hanging.
  int WaitForCommit(int panel, int control);
  /// Queues an operator action to be run on the UI thread by the loop. Front ends on
  /// their own thread post their User* calls rather than making them directly.
  void Post(std::function<void()> action);

  /// Run the callback at once on the UI thread (marshalled there from other threads);
  /// the callback's result, 0 when there is none, negative for a bad handle.
  int CallCtrlCallback(int panel, int control, Event event, int data1, int data2);
  int CallPanelCallback(int panel, Event event, int data1, int data2);
  int CallMenuCallback(int menu_bar, int item);

  // Timers (timer controls) and time.
  int ResetTimer(int panel, int control);  // next tick one interval from now
  /// Headless: advances the clock to `until`, delivering every tick due on the way in
  /// time order with the clock at each tick's time (posted actions run in between).
  /// Intervals are at least 1 ms; a loop that falls behind drops ticks, never bursts.
  void RunTimersUntil(base::Clock::TimePoint until);
  void Delay(double seconds);
  double SecondsSinceStart() const;

  // The one worker function (a thread that can be waited for).
  int ScheduleFunction(std::function<int()> fn);  // id > 0
  /// Joins and gives fn's result; may be repeated until released. On the UI thread it
  /// keeps serving the worker's marshalled calls meanwhile, so it cannot deadlock.
  int WaitForFunction(int id, int* result);
  /// Forgets a finished function; kErrBlocked while it still runs (nothing is ever
  /// detached). The model's destructor waits for every function still known.
  int ReleaseFunction(int id);

  // Diagnostic standard-output window.
  void SetStdioVisible(bool visible);
  void ConfigureStdio(int max_lines, bool bring_to_front, bool line_numbers, int left,
                      int top);
  void StdioPrint(const std::string& text);
  void StdioClear();

  // Operator actions (front ends and tests). They run on the UI thread (a call from
  // another thread is marshalled there and waits). Refused with kErrBlocked, running no
  // callback, while a progress dialog or a modal popup other than `panel` (or its
  // children and tab pages) is up, and for dimmed or hidden controls, dimmed panels,
  // dimmed tab pages and indicators. Events, with event_data1 / event_data2:
  int UserSetValue(int panel, int control, const Value& v);  // ValueChanged, Commit (list: index)
  /// Button: Commit. Toggle button / binary switch: flips, ValueChanged, Commit.
  /// Any other kind: LeftClick.
  int UserClick(int panel, int control);
  /// List box: selects `index` (ValueChanged if it moved), then LeftDoubleClick(index).
  int UserDoubleClick(int panel, int control, int index);
  /// List box: selects `index` silently, then RightClick(index).
  int UserRightClick(int panel, int control, int index);
  int UserSelectItem(int panel, int control, int index);  // ValueChanged, Commit (index)
  /// Check mark set first, then ValueChanged and Commit with (index, 1 checked / 0 not).
  int UserCheckItem(int panel, int control, int index, bool checked);
  int UserKey(int panel, int key);              // panel callback: KeyPress(key)
  int UserClosePanel(int panel);                // panel callback: Close
  /// The item's menu callback; refused while the item or its menu is dimmed. Check
  /// marks are left to the callback (commands invert their own mark).
  int UserMenu(int menu_bar, int item);
  /// The bound menu item's callback; the tool's own dimming decides, not the item's.
  /// A toggle shows its bound item's check mark once the callback has returned.
  int UserToolbar(int toolbar, int position);
  /// Tab control callback: ValueChanged(new index, old index); dimmed and hidden pages
  /// refused.
  int UserSwitchTab(int panel, int tab_control, int index);
  int UserCancelProgress(int dialog);  // kErrBlocked when cancelling is not allowed

  /// A key pressed on a control: its callback gets KeyPress (data1 = key); a non-zero
  /// result swallows the key, else the panel callback gets it too and up/down move the
  /// selection of a list box or ring (ValueChanged, data1 = the new index).
  int UserControlKey(int panel, int control, int key);

  /// Lines [first, first + count) of a text box (count -1 = to the end), without
  /// copying the rest: a front end follows a growing table cheaply.
  int GetLines(int panel, int control, int first, int count,
               std::vector<std::string>* lines) const;

  /// The changes of a text box since `since` (a ControlView's text_revision, or 0 for
  /// the start), so that a front end appends and drops lines instead of copying the box
  /// on every change. A bounded number of recent edits is kept; an older copy gets the
  /// whole box.
  int TextBoxChanges(int panel, int control, std::uint64_t since, TextChanges* out) const;

  // Snapshots for front ends and tests.
  std::optional<PanelView> ViewPanel(int panel) const;
  std::optional<ControlView> ViewControl(int panel, int control,
                                         ViewDetail detail = ViewDetail::Full) const;
  std::optional<MenuBarView> ViewMenuBar(int menu_bar) const;
  std::optional<ToolbarView> ViewToolbar(int toolbar) const;
  std::optional<ProgressView> ViewProgress(int dialog) const;
  StdioView ViewStdio() const;
  std::vector<int> Panels() const;        // loaded panels, load order
  std::vector<int> PopupStack() const;    // modal popups, bottom first

  struct Impl;  // the model's state, private to this library

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace ui
