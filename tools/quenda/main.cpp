// QUENDA on the desktop: the Qt front end over the panel model, and the program itself.
//
// The program (its start-up callbacks, then its loop, timers and the worker's popups)
// runs on a thread of its own, bound as the model's UI thread; the GUI thread only
// draws the model and posts the operator's actions to it. The process ends when the
// program's loop ends. Window sizes and places, the docks' arrangement and the last
// folder of the file choosers are kept in the user's settings
// ($XDG_CONFIG_HOME/quenda/quenda.ini).

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QSettings>
#include <cstdio>
#include <cstring>

#include "shell/qt/look.h"
#include "tools/options/options.h"
#include "tools/quenda/desktop.h"
#include "tools/quenda/operator_config.h"
#ifdef QUENDA_WITH_REMOTE
#include "shell/qt/dialog_operator.h"
#include "tools/quenda/sharing.h"
#endif

namespace {

constexpr const char* kHelp =
    "Usage: quenda [Qt options]\n"
    "QUENDA on the desktop: connects to a VARO1, VARO4 or VARO8 power analyzer over a\n"
    "serial port, a USB-serial adapter, GPIB or TCP, logs the measured values of a run,\n"
    "captures waveforms and their spectra, and manages logging projects on a VEDRA drive.\n"
    "Analyzers are reached through the aliases of visa.conf (working directory, then\n"
    "~/.config/quenda). Window places and the last folders are kept in\n"
    "$XDG_CONFIG_HOME/quenda/quenda.ini.\n"
    "\n"
    "  --help               this text\n"
    "  --version            the version\n"
    "Other options are Qt's own (-platform NAME, -display DISPLAY, ...).\n"
    "See also quenda-cli(1) for the same program without windows and quenda-sim(1) for a\n"
    "simulated analyzer.\n";

/// --help or --version answered before any window is made; -1 when neither was asked.
int AnsweredAtOnce(int argc, char** argv) {
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts(opts::VersionLine("quenda").c_str());
      return 0;
    }
  }
  return -1;
}

/// The application icon: the installed theme's, else the one drawn into the build tree
/// beside a program started from it.
QIcon ApplicationIcon() {
  const QString built = QCoreApplication::applicationDirPath() + QStringLiteral("/../../resources/app-icon/hicolor");
  QIcon fallback;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    const QString file = built + QStringLiteral("/%1x%1/apps/quenda.png").arg(size);
    if (QFile::exists(file)) fallback.addFile(QDir::cleanPath(file), QSize(size, size));
  }
  return QIcon::fromTheme(QStringLiteral("quenda"), fallback);
}

}  // namespace

int main(int argc, char** argv) {
  // Qt takes its own options; only these two are ours, and they need no display.
  if (const int rc = AnsweredAtOnce(argc, argv); rc >= 0) return rc;
  QApplication app(argc, argv);
  qtui::ApplyLook(app);
  // Every window's _NET_WM_ICON, and the task bar's.
  QApplication::setWindowIcon(ApplicationIcon());

  QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("quenda"),
                     QStringLiteral("quenda"));
  quenda_desktop::DesktopOptions options;
  options.settings = &settings;
  // "quenda LOG.txt": the finished run opens for review once the main window is up.
  if (argc > 1) options.review_log = QString::fromLocal8Bit(argv[argc - 1]);
#ifdef QUENDA_WITH_REMOTE
  // "Share live view..." and the publisher's dialog in the View menu.
  options.extend = [&settings](quenda_desktop::DesktopParts& d) -> std::shared_ptr<void> {
    auto sharing = std::make_shared<quenda_desktop::Sharing>(d.model, d.state, d.view,
                                                             quenda_desktop::OperatorConfig().limits, &settings);
    d.view_menu = [s = sharing.get()](QMenu* m) { s->AddTo(m); };
    d.op.SetMessageSink([s = sharing.get()](const std::string& title, const std::string& text) { s->Told(title, text); });
    return sharing;
  };
#endif
  return quenda_desktop::RunDesktop(app, options);
}
