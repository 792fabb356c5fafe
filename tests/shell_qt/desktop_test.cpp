// The desktop program as it runs for the operator: its own thread behind the Qt front
// end, driven through the real widgets, and its end. Closing the main window (the title
// bar's button or Alt+F4: the window system's close request), Quit and the end signals
// end the process, idle, during a run and after a stopped one, with a run stopped and
// the analyzer handed back first.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QComboBox>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "resources/quenda_uir.h"
#include "shell/qt/renderer.h"
#include "shell/ui/ui.h"
#include "sim/analyzer.h"
#include "state/state.h"
#include "tests/support/short_wait_clock.h"
#include "tools/quenda/desktop.h"
#include "visa/visa_config.h"

namespace qtui {
namespace {

// Steps run in turn on the GUI thread while the program runs; each is asked again on
// every turn of the event loop until it is done. The deadline bounds a fault only: a Quit
// during a run drains the streaming line for several seconds, more on a loaded machine.
class Script {
 public:
  // The name is only for the report when the script gets stuck. The function may act, test or
  // both, and returns true once the script may go on.
  struct Step {
    std::string name;
    std::function<bool()> done;
  };

  // Takes over the steps and starts both timers. The zero interval lets Turn run whenever the
  // event loop has dealt with its pending events; the single deadline of 120000 ms, two minutes,
  // covers all steps together and the program's end after them, until Stop.
  void Start(std::vector<Step> steps, std::function<void()> on_stuck) {
    steps_ = std::move(steps);
    on_stuck_ = std::move(on_stuck);
    QObject::connect(&tick_, &QTimer::timeout, [this] { Turn(); });
    tick_.start(0);
    deadline_.setSingleShot(true);
    QObject::connect(&deadline_, &QTimer::timeout, [this] {
      // Once all steps are done at_ equals the size and names no step, so the program's end is
      // what is being waited for.
      stuck_ = at_ < steps_.size() ? steps_[at_].name : "the program's end";
      // Stopped first, because on_stuck_ processes events itself and would otherwise let further
      // steps run.
      tick_.stop();
      on_stuck_();
    });
    deadline_.start(120000);
  }
  // Called after the program has returned, so that the deadline cannot call on_stuck_ for a
  // program already ended.
  void Stop() {
    tick_.stop();
    deadline_.stop();
  }
  bool finished() const { return at_ == steps_.size(); }
  const std::string& stuck() const { return stuck_; }

 private:
  // Goes through as many steps as are done in one turn and stops at the first that is not, which
  // is asked again next turn. A step that returned true is never asked again.
  void Turn() {
    while (at_ < steps_.size() && steps_[at_].done()) ++at_;
    if (at_ == steps_.size()) tick_.stop();
  }

  std::vector<Step> steps_;
  std::function<void()> on_stuck_;
  // Index of the step being waited for; it only grows, and equal to the size it means finished.
  std::size_t at_ = 0;
  QTimer tick_, deadline_;
  // Stays empty unless the deadline has fired, which is how the test tells the two outcomes apart.
  std::string stuck_;
};

// Idle cancels the parameters dialog and never connects; Stopped goes the same way as Running and
// then closes the session before the end.
enum class Before { Idle, Running, Stopped };
enum class End { CloseButton, QuitCommand, Terminate, Interrupt, HangUp };

struct Case {
  const char* name;
  Before before;
  End end;
};

std::string CaseName(const testing::TestParamInfo<Case>& info) { return info.param.name; }
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Once: an action made by the operator, done as the step's first turn.
std::function<bool()> Once(std::function<void()> act) {
  // Held by shared pointer so that copies of the std::function share one flag, and so that the
  // lambda, whose call operator is const, can still set it.
  auto done = std::make_shared<bool>(false);
  return [done, act = std::move(act)] {
    if (!*done) act();
    *done = true;
    return true;
  };
}

// As the window system gives it: at the window, which finds the widget.
void DoubleClick(QWidget* w, QPoint at) {
  // The point is given in the widget's coordinates and the event goes to the window, hence mapTo.
  // The window must have been created already, as windowHandle is null before that.
  QTest::mouseDClick(w->window()->windowHandle(), Qt::LeftButton, {}, w->mapTo(w->window(), at));
}

// A menu command, once the program offers it.
template <class Action>
std::function<bool()> Trigger(Action action, int item) {
  // Looks the action up afresh each turn and returns false while it is absent or disabled, so Turn
  // keeps asking. Triggering a disabled action would do nothing, and the step would pass without
  // effect.
  return [action, item] {
    QAction* a = action(item);
    if (!a || !a->isEnabled()) return false;
    a->trigger();
    return true;
  };
}

class DesktopEnd : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    // The visa settings are shared by the whole process, so they are cleared before each case and
    // again in TearDown.
    visa::ResetForTests();
    visa::SetClock(clock_);
    // Puts a simulated VARO4 behind the first serial port; the test asks for the analyzer under
    // the same address at the end.
    visa::LoadAliasText("default-serial-map = off\nASRL1::INSTR = sim:VARO4\n");
  }
  void TearDown() override { visa::ResetForTests(); }

  // The machine's time, the analyzer's settling waits cut short.
  test_support::ShortWaitClock clock_;
};

TEST_P(DesktopEnd, EndsTheProcessWithTheRunStoppedAndTheAnalyzerLocal) {
  const Case c = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString log = dir.filePath(QStringLiteral("run.txt"));
  Script script;
  quenda_desktop::DesktopOptions options;
  // The same clock that visa was given in SetUp, so program and simulator agree on the time.
  options.clock = &clock_;
  // Set once the program has started and read after RunDesktop returns, to see the state it ended
  // in.
  state::State* program = nullptr;
  options.started = [&](Renderer& renderer, ui::Ui& model, state::State& s) {
    program = &s;
    // This helper and action are locals of the callback and gone before the steps run, so steps
    // that use them capture by copy. Steps that capture by reference use only renderer and model,
    // which belong to the running program.
    auto widget = [&renderer, &model](const char* panel, int control) {
      return renderer.ControlWidget(model.PanelByName(panel), control);
    };
    auto action = [&renderer, &model](int item) {
      return renderer.MenuAction(model.PanelMenuBar(model.PanelByName("panelHandle")), item);
    };
    std::vector<Script::Step> steps = {
        {"the parameters dialog", [&] {
           // The window pointer is tested too, since the step may be asked before the dialog
           // exists.
           QWidget* w = renderer.Window(model.PanelByName("panelPar2"));
           return w && w->isVisible();
         }}};
    if (c.before == Before::Idle) {
      steps.push_back({"the dialog's cancel", Once([=] {
                         static_cast<QPushButton*>(widget("panelPar2", res::par2::kCancel))->click();
                       })});
    } else {
      steps.push_back({"the direct connection", Once([=] {
                         static_cast<QCheckBox*>(widget("panelStart", res::start::kDirect))->click();
                       })});
      // Waits for the search to list something, because the next step takes item 0 without a
      // check.
      steps.push_back({"the analyzer found", [=] {
                         auto* found = static_cast<QListWidget*>(widget("panelStart", res::start::kDeviceList));
                         return found->count() > 0;
                       }});
      steps.push_back({"its discovery", Once([=] {
                         auto* found = static_cast<QListWidget*>(widget("panelStart", res::start::kDeviceList));
                         // An item view gets its mouse events on the viewport, and visualItemRect
                         // gives the rectangle in the viewport's coordinates.
                         DoubleClick(found->viewport(), found->visualItemRect(found->item(0)).center());
                       })});
      steps.push_back({"its identity", [=] {
                         auto* id = static_cast<QPlainTextEdit*>(widget("panelStart", res::start::kIdentity));
                         return id->toPlainText().contains(QStringLiteral("VARO4"));
                       }});
      steps.push_back({"a measuring mode", Once([=] {
                         auto* mode = static_cast<QComboBox*>(widget("panelMeas", res::meas::kMode));
                         // Emitted by hand, because QComboBox sends activated only for a choice
                         // made by the user, not for an index set in code.
                         Q_EMIT mode->activated(mode->findText(QStringLiteral("Harm100")));
                       })});
      steps.push_back({"the dialog's OK", [=] {
                         auto* ok = static_cast<QPushButton*>(widget("panelPar2", res::par2::kOk));
                         // A click on a disabled button is lost, so the step waits until OK can be
                         // pressed.
                         if (!ok->isEnabled()) return false;
                         ok->click();
                         return true;
                       }});
      steps.push_back({"the dialog gone", [&] {
                         // Asks the model and the widget both, so the script goes on only when the
                         // two agree that the dialog has closed.
                         return model.PopupStack().empty() &&
                                !renderer.Window(model.PanelByName("panelPar2"))->isVisible();
                       }});
      steps.push_back({"a value to log", [=] {
                         auto* available = static_cast<QListWidget*>(widget("panelHandle", res::main_panel::kAvailableList));
                         // Empty until the list has been filled. The prefix match also finds a
                         // name with a channel number, such as Utrms1.
                         const auto rows = available->findItems(QStringLiteral("Utrms"), Qt::MatchStartsWith);
                         if (rows.isEmpty()) return false;
                         // A row outside the visible part would not be hit by the double click, so
                         // it is scrolled into view first.
                         available->scrollToItem(rows.front());
                         DoubleClick(available->viewport(), available->visualItemRect(rows.front()).center());
                         return true;
                       }});
      steps.push_back({"the value listed", [=] {
                         return static_cast<QListWidget*>(widget("panelHandle", res::main_panel::kSignalList))->count() > 0;
                       }});
      steps.push_back({"the connection", Trigger(action, res::menu::kInitVaro)});
      steps.push_back({"the log file", [log] {
                         // The cast gives null when no modal widget is up or when it is another
                         // kind of window, and the step is asked again.
                         auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                         if (!chooser) return false;
                         chooser->selectFile(log);
                         // accept is protected in QFileDialog but public in QDialog, hence the
                         // cast.
                         static_cast<QDialog*>(chooser)->accept();  // its Save button
                         return true;
                       }});
      steps.push_back({"the session", [&s] { return s.VAROX_open.load() == 1; }});
      steps.push_back({"the start", Trigger(action, res::menu::kStart)});
      // Waits for the run itself, so that the end in the Running cases falls into a measurement
      // under way.
      steps.push_back({"the run", [&s] {
        return s.VAROX_start.load() == 1; }});
      if (c.before == Before::Stopped) {
        steps.push_back({"the stop", Trigger(action, res::menu::kCloseSession)});
        // The end must come after the session is really closed, or a Stopped case would be a
        // Running one.
        steps.push_back({"the session closed", [&s] { return s.VAROX_open.load() == 0; }});
      }
    }
    // The end is given only when no dialog is left on the popup stack, in the Idle cases the
    // cancelled one.
    steps.push_back({"the main window free", [&] { return model.PopupStack().empty(); }});
    steps.push_back({"the end", Once([&renderer, c, action] {
                       switch (c.end) {
                         case End::CloseButton: renderer.MainWindow()->windowHandle()->close(); break;
                         case End::QuitCommand: action(res::menu::kQuit)->trigger(); break;
                         // By default each of these three signals kills the process, and the test
                         // with it, so going on past this step shows that the program handles
                         // them.
                         case End::Terminate: std::raise(SIGTERM); break;
                         case End::Interrupt: std::raise(SIGINT); break;
                         case End::HangUp: std::raise(SIGHUP); break;
                       }
                     })});
    script.Start(std::move(steps), [&model] {
      // A fault: whatever the program waits for is answered, so that the test can end.
      if (QWidget* m = QApplication::activeModalWidget())
        ADD_FAILURE() << "waiting in " << m->metaObject()->className() << " \""
                      << qPrintable(m->windowTitle()) << "\"";
      // Answering one dialog can bring up the next, so closing, quitting and processing events are
      // repeated, up to 100 times.
      for (int turn = 0; turn < 100; ++turn) {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        model.QuitUserInterface(0);
        QCoreApplication::processEvents();
      }
      QCoreApplication::exit(1);
    });
  };
  // Blocks until the program has ended; the whole script runs inside this call.
  const int rc = quenda_desktop::RunDesktop(*qApp, options);
  script.Stop();
  EXPECT_TRUE(script.stuck().empty()) << "stuck at " << script.stuck();
  // Catches a program that ended too early, with steps left over though the deadline never fired.
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(rc, 0);
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(program->VAROX_open.load(), 0);
  EXPECT_EQ(program->VAROX_start.load(), 0);
  // The Idle cases never connect, so there is no handing back to check.
  if (c.before != Before::Idle) {
    const sim::Analyzer* analyzer = visa::SimAnalyzer("ASRL1::INSTR");
    ASSERT_NE(analyzer, nullptr);
    EXPECT_EQ(analyzer->Remote(), sim::RemoteState::Local);
    EXPECT_FALSE(analyzer->Continuous());
  }
  // Nothing of the program is left on the screen.
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible()) << qPrintable(w->objectName());
}

// All five ends are tried from idle, three during a run and two after a stopped one: ten of the
// fifteen combinations.
INSTANTIATE_TEST_SUITE_P(
    Desktop, DesktopEnd,
    testing::Values(Case{"IdleCloseButton", Before::Idle, End::CloseButton},
                    Case{"IdleQuit", Before::Idle, End::QuitCommand},
                    Case{"IdleTerminate", Before::Idle, End::Terminate},
                    Case{"IdleInterrupt", Before::Idle, End::Interrupt},
                    Case{"IdleHangUp", Before::Idle, End::HangUp},
                    Case{"RunningCloseButton", Before::Running, End::CloseButton},
                    Case{"RunningQuit", Before::Running, End::QuitCommand},
                    Case{"RunningTerminate", Before::Running, End::Terminate},
                    Case{"StoppedCloseButton", Before::Stopped, End::CloseButton},
                    Case{"StoppedQuit", Before::Stopped, End::QuitCommand}),
    CaseName);

}  // namespace
}  // namespace qtui
