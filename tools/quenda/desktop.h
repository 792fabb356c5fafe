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

class QApplication;
class QSettings;

namespace base {
class Clock;
}
namespace qtui {
class Renderer;
}
namespace state {
struct State;
}
namespace ui {
class Ui;
}

namespace quenda_desktop {

struct DesktopOptions {
  base::Clock* clock = nullptr;  // the system clock when none
  QSettings* settings = nullptr;  // window places, docks, file choosers; none kept without
  /// A finished run's log file, opened for review once the main window is up.
  QString review_log;
  /// Called on the GUI thread once the front end exists, before the event loop runs
  /// (tests drive the program from here).
  std::function<void(qtui::Renderer&, ui::Ui&, state::State&)> started;
};

/// Runs the program until it ends; its exit code (-1 when start-up failed).
int RunDesktop(QApplication& app, const DesktopOptions& options);

}  // namespace quenda_desktop
