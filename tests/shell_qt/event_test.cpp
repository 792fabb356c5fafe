// Every event the program's panels listen to, given through real Qt input on the real
// widgets: each control of each panel definition that names a callback gets each
// gesture its kind takes in the panel model (click, double-click, right-click, value
// entry and commit, key), each panel with a callback its close, and the model's
// callback must see the event the headless runtime would deliver.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/clock.h"
#include "resources/quenda_uir.h"
#include "shell/qt/dialog_operator.h"
#include "shell/qt/renderer.h"
#include "shell/ui/ui.h"

namespace qtui {
namespace {

using Kind = ui::ControlKind;
using ui::Event;

// What the operator does, and the event the program's callback must then see.
enum class Gesture { Click, DoubleClick, RightClick, Entry, Key, Close };

const char* GestureName(Gesture g) {
  switch (g) {
    case Gesture::Click: return "click";
    case Gesture::DoubleClick: return "double-click";
    case Gesture::RightClick: return "right-click";
    case Gesture::Entry: return "value entry";
    case Gesture::Key: return "key";
    case Gesture::Close: return "close";
  }
  return "?";
}

// The gestures each kind takes, and what its callback is told. Kinds and gestures not
// here are not offered, each for its reason:
// - value entry on graphs, strip charts, labels, LEDs, buttons, pictures and tabs: the
//   model takes no value from the operator there;
// - every gesture on timers (no widget; their ticks come from the loop) and pictures
//   (frames behind the controls, transparent to the mouse);
// - a tab control's own gestures: no tab control of the panels names a callback; its
//   tabs switch its pages, and a click anywhere else lands on the page panel's controls;
// - indicators and dimmed or hidden controls: the model refuses the input.
struct Takes {
  Gesture gesture;
  std::vector<Event> events;  // the callback sees them in this order
};

std::vector<Takes> GesturesOf(const ui::ControlView& c) {
  using G = Gesture;
  std::vector<Takes> t;
  const bool input = !c.indicator;
  switch (c.kind) {
    case Kind::Button:
      t = {{G::Click, {Event::Commit}}, {G::DoubleClick, {Event::LeftDoubleClick}},
           {G::RightClick, {Event::RightClick}}, {G::Key, {Event::KeyPress}}};
      break;
    case Kind::ToggleButton:
    case Kind::BinarySwitch:
      if (input) t = {{G::Click, {Event::ValueChanged, Event::Commit}}};
      t.push_back({G::DoubleClick, {Event::LeftDoubleClick}});
      t.push_back({G::RightClick, {Event::RightClick}});
      break;
    case Kind::Numeric:
    case Kind::String:
    case Kind::Ring:
    case Kind::TextBox:
      t = {{G::Click, {Event::LeftClick}}, {G::DoubleClick, {Event::LeftDoubleClick}},
           {G::RightClick, {Event::RightClick}}};
      if (input) {
        t.push_back({G::Entry, {Event::ValueChanged, Event::Commit}});
        t.push_back({G::Key, {Event::KeyPress}});
      }
      break;
    case Kind::ListBox:
      t = {{G::DoubleClick, {Event::LeftDoubleClick}}, {G::RightClick, {Event::RightClick}}};
      if (input) {
        t.push_back({G::Entry, {Event::ValueChanged, Event::Commit}});
        t.push_back({G::Click, {Event::LeftClick}});
        t.push_back({G::Key, {Event::KeyPress}});
      }
      break;
    case Kind::Graph:
    case Kind::StripChart:
    case Kind::Label:
    case Kind::Led:
      t = {{G::Click, {Event::LeftClick}}, {G::DoubleClick, {Event::LeftDoubleClick}},
           {G::RightClick, {Event::RightClick}}};
      break;
    case Kind::Timer:
    case Kind::Picture:
    case Kind::Tab:
      break;
  }
  return t;
}

struct Seen {
  int panel, control;
  Event event;
  bool operator==(const Seen&) const = default;
};

class QtEvents : public testing::Test {
 protected:
  void SetUp() override {
    resource_ = res::QuendaUir();
    model_.RegisterResource(resource_);
    std::set<std::string> names;
    std::set<std::string> menu_names;
    const std::function<void(const ui::MenuItemDef&)> menus = [&](const ui::MenuItemDef& m) {
      if (!m.callback.empty()) menu_names.insert(m.callback);
      for (const auto& item : m.items) menus(item);
    };
    for (const auto& p : resource_.panels) {
      if (p.menu_bar)
        for (const auto& m : p.menu_bar->menus) menus(m);
      if (!p.callback.empty()) names.insert(p.callback);
      for (const auto& c : p.controls)
        if (!c.callback.empty()) names.insert(c.callback);
    }
    for (const auto& name : names)
      model_.RegisterCallback(name, [this](int panel, int control, Event e, void*, int, int) {
        seen_.push_back({panel, control, e});
        return 0;
      });
    for (const auto& name : menu_names) model_.RegisterMenuCallback(name, [](int, int, void*, int) {});
    // Each panel in a window of its own, so that every control is on the screen.
    for (const auto& p : resource_.panels) {
      const int h = model_.LoadPanel(0, resource_.file_name, p.id);
      ASSERT_GT(h, 0) << p.name;
      defs_[h] = &p;
    }
    renderer_ = std::make_unique<Renderer>(model_, RendererOptions{0});
  }
  void TearDown() override { renderer_.reset(); }

  void Settle() {
    for (int turn = 0; turn < 4; ++turn) {
      QCoreApplication::processEvents();
      model_.ProcessSystemEvents();
      renderer_->Flush();
    }
  }

  // The events one control (or, with control 0, the panel) was told, in order.
  std::vector<Event> SeenBy(int panel, int control) const {
    std::vector<Event> out;
    for (const Seen& s : seen_)
      if (s.panel == panel && s.control == control) out.push_back(s.event);
    return out;
  }

  // Shows the panel's window alone, active, with nothing pending.
  QWidget* Front(int panel) {
    for (int h : model_.Panels()) model_.HidePanel(h);
    model_.DisplayPanel(panel);
    Settle();
    QWidget* w = renderer_->Window(panel);
    if (w) {
      w->activateWindow();
      QApplication::setActiveWindow(w);
    }
    Settle();
    seen_.clear();
    return w;
  }

  void Give(Gesture g, const ui::ControlView& c, QWidget* w);

  base::FakeClock clock_;
  DialogOperator op_;
  ui::Ui model_{clock_, op_};
  ui::Resource resource_;
  std::map<int, const ui::PanelDef*> defs_;
  std::unique_ptr<Renderer> renderer_;
  std::vector<Seen> seen_;
};

// Where the mouse lands on a control: its list's rows and its text's viewport, else the
// middle of the widget (a spin box's text field is its child there).
QWidget* Target(QWidget* w) {
  if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) return area->viewport();
  return w;
}

QPoint Inside(QWidget* target, const ui::ControlView& c) {
  if (auto* list = qobject_cast<QListWidget*>(target->parentWidget()); list && list->count() > 0) {
    const int row = c.items.size() > 1 ? 1 : 0;
    return list->visualItemRect(list->item(row)).center();
  }
  return target->rect().center();
}

// Mouse input enters as the window system gives it: at the window, which finds the
// widget, makes double-clicks and context-menu requests and serves open pop-ups.
void Mouse(QWidget* target, QPoint at, Qt::MouseButton button, bool twice) {
  QWidget* top = target->window();
  QWindow* window = top->windowHandle();
  const QPoint in_window = target->mapTo(top, at);
  if (twice) QTest::mouseDClick(window, button, {}, in_window);
  else QTest::mouseClick(window, button, {}, in_window);
}

void QtEvents::Give(Gesture g, const ui::ControlView& c, QWidget* w) {
  // A window the screen cuts short scrolls its panel: the control into view first.
  for (QWidget* up = w->parentWidget(); up; up = up->parentWidget())
    if (auto* scroll = qobject_cast<QScrollArea*>(up)) scroll->ensureWidgetVisible(w, 4, 4);
  QWidget* target = Target(w);
  const QPoint at = Inside(target, c);
  switch (g) {
    case Gesture::Click:
      Mouse(target, at, Qt::LeftButton, false);
      // A ring's click opens its list; the operator then leaves it.
      if (auto* combo = qobject_cast<QComboBox*>(w)) combo->hidePopup();
      break;
    case Gesture::DoubleClick:
      Mouse(target, at, Qt::LeftButton, true);
      if (auto* combo = qobject_cast<QComboBox*>(w)) combo->hidePopup();
      break;
    case Gesture::RightClick:
      Mouse(target, at, Qt::RightButton, false);
      break;
    case Gesture::Entry:
      if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // Opened by the mouse, an entry chosen from the list with the keyboard.
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        view->setCurrentIndex(view->model()->index(combo->count() > 1 ? 1 : 0, 0));
        QTest::keyClick(view, Qt::Key_Return);
      } else if (auto* list = qobject_cast<QListWidget*>(w)) {
        // A row other than the one chosen: choosing it is the value change.
        QListWidgetItem* row = list->item((std::max(0, list->currentRow()) + 1) % list->count());
        if (c.check_mode) {
          // The check mark's box at the row's left.
          const QRect r = list->visualItemRect(row);
          Mouse(target, QPoint(r.left() + 10, r.center().y()), Qt::LeftButton, false);
        } else {
          Mouse(target, list->visualItemRect(row).center(), Qt::LeftButton, false);
        }
      } else if (qobject_cast<QPlainTextEdit*>(w)) {
        w->setFocus();
        QTest::keyClicks(w, QStringLiteral("7"));
      } else {
        // Spin boxes and line edits: typed, then Enter.
        QWidget* edit = w->findChild<QLineEdit*>() ? w->findChild<QLineEdit*>() : w;
        w->setFocus();
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QStringLiteral("2"));
        QTest::keyClick(edit, Qt::Key_Return);
        if (auto* line = qobject_cast<QLineEdit*>(w)) Q_EMIT line->editingFinished();
      }
      break;
    case Gesture::Key: {
      // The operator's click on the control gives it the keyboard.
      Mouse(target, at, Qt::LeftButton, false);
      if (auto* combo = qobject_cast<QComboBox*>(w)) combo->hidePopup();
      w->window()->activateWindow();
      w->setFocus();
      QCoreApplication::processEvents();
      QWidget* focus = QApplication::focusWidget();
      QTest::keyClick(focus ? focus : w, Qt::Key_Escape);
      break;
    }
    case Gesture::Close:
      w->close();
      break;
  }
}

std::string Names(const std::vector<Event>& events) {
  std::string out;
  for (Event e : events) out += std::string(out.empty() ? "" : " ") + ui::EventName(e);
  return out;
}

// The events of `expected`, in order, among those seen (a click on a list's row that
// moves the choice is its value change; other events may come between).
bool Contains(const std::vector<Event>& seen, const std::vector<Event>& expected) {
  auto at = seen.begin();
  for (Event e : expected) {
    at = std::find(at, seen.end(), e);
    if (at == seen.end()) return false;
    ++at;
  }
  return true;
}

TEST_F(QtEvents, EveryGestureOnEveryListeningControlReachesItsCallback) {
  int checked = 0;
  std::vector<std::string> missed;
  for (const auto& [panel, def] : defs_) {
    QWidget* window = Front(panel);
    ASSERT_NE(window, nullptr) << def->name;
    for (const auto& cd : def->controls) {
      if (cd.callback.empty()) continue;
      for (const Takes& take : GesturesOf(*model_.ViewControl(panel, cd.id))) {
        const auto view = model_.ViewControl(panel, cd.id);
        ASSERT_TRUE(view);
        if (view->dimmed || !view->visible) {
          model_.SetAttr(panel, cd.id, ui::Attr::Dimmed, 0);
          model_.SetAttr(panel, cd.id, ui::Attr::Visible, 1);
        }
        // Lists and rings with rows to act on: the program fills most of them.
        int rows = 0;
        if ((view->kind == Kind::ListBox || view->kind == Kind::Ring) &&
            model_.ItemCount(panel, cd.id, &rows) == 0 && rows < 3)
          for (int i = rows; i < 3; ++i)
            model_.InsertItem(panel, cd.id, -1, "Row " + std::to_string(i), 100 + i);
        Settle();
        seen_.clear();
        QWidget* w = renderer_->ControlWidget(panel, cd.id);
        ASSERT_NE(w, nullptr) << def->name << " " << cd.id;
        Give(take.gesture, *view, w);
        Settle();
        ++checked;
        const std::vector<Event> seen = SeenBy(panel, cd.id);
        // Once: a gesture that two widgets of the control report is still one.
        const bool once = take.gesture == Gesture::Entry ||
                          std::count(seen.begin(), seen.end(), take.events.back()) == 1;
        if (!Contains(seen, take.events) || !once)
          missed.push_back(def->name + " control " + std::to_string(cd.id) + " (" + cd.label +
                           "): " + GestureName(take.gesture) + " gave [" + Names(seen) +
                           "], wanted [" + Names(take.events) + "]");
      }
    }
    if (!def->callback.empty()) {
      window = Front(panel);
      Give(Gesture::Close, {}, window);
      Settle();
      ++checked;
      if (!Contains(SeenBy(panel, 0), {Event::Close}))
        missed.push_back(def->name + ": close gave [" + Names(SeenBy(panel, 0)) + "]");
    }
  }
  EXPECT_GT(checked, 100);
  std::string all;
  for (const auto& m : missed) all += m + "\n";
  EXPECT_TRUE(missed.empty()) << missed.size() << " of " << checked << " not delivered:\n" << all;
}

}  // namespace
}  // namespace qtui
