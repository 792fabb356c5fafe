// QUENDA on the desktop: the Qt front end over the panel model, and the program itself.
//
// The program (its start-up callbacks, then its loop, timers and the worker's popups)
// runs on a thread of its own, bound as the model's UI thread; the GUI thread only
// draws the model and posts the operator's actions to it. The process ends when the
// program's loop ends. Window sizes and places, the docks' arrangement and the last
// folder of the file choosers are kept in the user's settings
// ($XDG_CONFIG_HOME/quenda/quenda.ini).

#include <QApplication>
#include <QSettings>

#include "shell/qt/look.h"
#include "tools/quenda/desktop.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  qtui::ApplyLook(app);
  QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("quenda"),
                     QStringLiteral("quenda"));
  quenda_desktop::DesktopOptions options;
  options.settings = &settings;
  return quenda_desktop::RunDesktop(app, options);
}
