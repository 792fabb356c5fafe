/*
 * Builds a four-panel resource in code and runs it on a headless runtime that logs the callbacks
 * it makes. The controls name their callback as a string, and the test class registers recorders
 * under those strings before it registers the resource. A test loads a panel by its resource id,
 * gets a handle back, and drives the runtime with that handle. Events then arrive in the
 * recorders, which store them in order and hand them to an optional hook of the test. When a test
 * ends, the destructor checks the runtime's own report.
 */
#pragma once
// A small panel resource exercising every control kind, and a recorder of callbacks.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "shell/ui/headless.h"
#include "tests/support/quiet_listener.h"

namespace ui_test {

using ui::ControlKind;
using ui::Event;
using ui::Value;

inline constexpr const char* kFile = "test.uir";
// panels
inline constexpr int kMain = 1, kDialog = 2, kPage = 3, kBroken = 4;
// controls on kMain
inline constexpr int kNum = 1, kReal = 2, kText = 3, kButton = 4, kToggle = 5, kRing = 6,
                     kList = 7, kTextBox = 8, kGraph = 9, kStrip = 10, kTimer = 11, kTab = 12,
                     kLed = 13, kLabel = 14, kIndicator = 15, kSwitch = 16, kTimer2 = 17,
                     kPlain = 18;
// menu ids
inline constexpr int kFileMenu = 10, kOpen = 11, kMode = 12, kViewMenu = 20, kShow = 21;

// The meaning of data1 and data2 depends on the event: a key press has the key code in data1, a
// check mark change has the item index and the new state.
struct Call {
  int panel, control;
  Event event;
  int data1, data2;
  bool operator==(const Call&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Call& c) {
  return os << "{" << c.panel << "," << c.control << "," << ui::EventName(c.event) << ","
            << c.data1 << "," << c.data2 << "}";
}

struct MenuCall {
  int menu_bar, item, panel;
  bool operator==(const MenuCall&) const = default;
};

inline ui::ControlDef Def(int id, ControlKind kind, Value value = 0) {
  ui::ControlDef d;
  d.id = id;
  d.kind = kind;
  d.value = std::move(value);
  d.callback = "rec";
  return d;
}

inline ui::Resource TestResource() {
  ui::PanelDef main;
  main.id = kMain;
  main.name = "panelHandle";
  main.title = "Main";
  main.callback = "rec";
  // The integer 3 and the 0.5 below give one numeric control an int value and the other a double.
  auto num = Def(kNum, ControlKind::Numeric, 3);
  num.min = 0;
  num.max = 10;
  auto real = Def(kReal, ControlKind::Numeric, 0.5);
  real.min = -1.0;
  real.max = 1.0;
  auto ring = Def(kRing, ControlKind::Ring, 1);
  // The values run one ahead of the indices, so a test can tell an index returned in place of a
  // value.
  ring.items = {{"a", 1}, {"b", 2}, {"c", 3}};
  auto list = Def(kList, ControlKind::ListBox, 0);
  list.check_mode = true;
  auto strip = Def(kStrip, ControlKind::StripChart);
  strip.trace_count = 2;
  // The strip chart history test relies on these two numbers: it expects ten screens of five
  // points for each of the two traces.
  strip.points_per_screen = 5;
  auto timer = Def(kTimer, ControlKind::Timer);
  timer.timer_interval = 0.5;
  auto timer2 = Def(kTimer2, ControlKind::Timer);
  timer2.timer_interval = 0.3;
  timer2.timer_enabled = false;
  auto indicator = Def(kIndicator, ControlKind::Numeric, 1);
  indicator.indicator = true;
  auto plain = Def(kPlain, ControlKind::ListBox, 0);  // no check marks
  // The locals are copied into the list here, so changes to them have to come before this line.
  main.controls = {num, real, Def(kText, ControlKind::String, std::string("x")),
                   Def(kButton, ControlKind::Button), Def(kToggle, ControlKind::ToggleButton),
                   ring, list, Def(kTextBox, ControlKind::TextBox, std::string()),
                   Def(kGraph, ControlKind::Graph), strip, timer, Def(kTab, ControlKind::Tab),
                   Def(kLed, ControlKind::Led), Def(kLabel, ControlKind::Label, std::string("L")),
                   indicator, Def(kSwitch, ControlKind::BinarySwitch), timer2, plain};
  ui::MenuBarDef bar;
  bar.id = 1;
  // The fields are positional, so their order must match MenuItemDef.
  ui::MenuItemDef file{kFileMenu, "File", "", false, false, false,
                       {{kOpen, "Open", "mrec"}, {0, "", "", true}, {kMode, "Mode", "mrec", false, true}}};
  ui::MenuItemDef view{kViewMenu, "View", "", false, false, false, {{kShow, "Show", "mrec"}}};
  bar.menus = {file, view};
  main.menu_bar = bar;

  ui::PanelDef dialog;
  dialog.id = kDialog;
  dialog.name = "panelDialog";
  dialog.callback = "rec";
  // Control ids need to be unique only within a panel; kButton appears on all four.
  dialog.controls = {Def(kButton, ControlKind::Button), Def(kTab, ControlKind::Tab)};

  ui::PanelDef page;
  page.id = kPage;
  page.name = "panelPage";
  page.controls = {Def(kButton, ControlKind::Button)};

  ui::PanelDef broken;
  broken.id = kBroken;
  auto missing = Def(kButton, ControlKind::Button);
  // The fixture registers only "rec" and "mrec", so this name finds no callback.
  missing.callback = "missing";
  broken.controls = {missing};
  return {kFile, {main, dialog, page, broken}};
}

/// A headless runtime with the test resource registered and every callback recorded.
using test_support::QuietListener;

class UiTest : public ::testing::Test {
 protected:
  UiTest() {
    ui.RegisterCallback("rec", [this](int p, int c, Event e, void*, int d1, int d2) {
      calls.push_back({p, c, e, d1, d2});
      threads.push_back(std::this_thread::get_id());
      // The call is stored before the hook runs, so events the hook causes are listed after it.
      // Without a hook the result is 0, which lets a key press go on.
      return on_call ? on_call(p, c, e) : 0;
    });
    ui.RegisterMenuCallback("mrec", [this](int bar, int item, void*, int panel) {
      menu_calls.push_back({bar, item, panel});
      if (on_menu) on_menu(bar, item);
    });
    ui.RegisterResource(TestResource());
    h.op.SetFailHandler([](const std::string& f) { ADD_FAILURE() << f; });
  }
  ~UiTest() override { EXPECT_TRUE(h.op.Clean()) << h.op.Report(); }

  int Load(int id) {
    int handle = ui.LoadPanel(0, kFile, id);
    // This is EXPECT because ASSERT can't be used in a function that returns a value.
    EXPECT_GT(handle, 0);
    return handle;
  }

  /// Calls with `event` only, in order.
  std::vector<Call> Only(Event event) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.event == event) out.push_back(c);
    return out;
  }

  ui::Headless h;
  // This binds to h.ui, so h has to be declared first. Tests can still write ui::kOk beside
  // ui.InsertItem, because a name before :: is not looked up among variables.
  ui::Ui& ui = h.ui;
  std::vector<Call> calls;
  std::vector<std::thread::id> threads;
  std::vector<MenuCall> menu_calls;
  std::function<int(int, int, Event)> on_call;
  std::function<void(int, int)> on_menu;
};

}  // namespace ui_test
