#pragma once
// The desktop program's life on a QApplication: the panel model and the program on a
// thread of their own, the Qt front end on the GUI thread, and the end.
//
// The process ends when the program's loop ends, and only then: the program's own
// quit (the Quit command, the main window closed by its title bar or Alt+F4) or one of
// SIGTERM, SIGINT and SIGHUP, which end it as Quit does (a run stopped with every row in
// its log file, the analyzer left in local operation). A second such signal while that
// is under way ends the process at once.

#include <QString>

#include <functional>
#include <memory>

class QApplication;
class QSettings;

namespace base {
class Clock;
}
class QMenu;
namespace qtui {
class DialogOperator;
class OperatorView;
class Renderer;
}
namespace state {
struct State;
}
namespace ui {
class Ui;
}

namespace quenda_desktop {

/// What an addition to the desktop program (the sharing of a run) is built on.
struct DesktopParts {
  ui::Ui& model;
  state::State& state;
  qtui::OperatorView& view;
  qtui::DialogOperator& op;
  /// Set by the addition: called with the View menu each time it is built.
  std::function<void(QMenu*)>& view_menu;
};

struct DesktopOptions {
  base::Clock* clock = nullptr;  // the system clock when none
  QSettings* settings = nullptr;  // window places, docks, file choosers; none kept without
  /// A finished run's log file, opened for review once the main window is up.
  QString review_log;
  /// Called on the GUI thread once the front end exists, before the event loop runs
  /// (tests drive the program from here).
  std::function<void(qtui::Renderer&, ui::Ui&, state::State&)> started;
  /// Builds an addition once the front end exists; it lives until the program has ended.
  std::function<std::shared_ptr<void>(DesktopParts&)> extend;
};

/// Runs the program until it ends; its exit code (-1 when start-up failed).
int RunDesktop(QApplication& app, const DesktopOptions& options);

}  // namespace quenda_desktop
