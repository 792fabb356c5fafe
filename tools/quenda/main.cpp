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
#include <memory>
#include <QObject>
#include <thread>

#include "app/startup.h"
#include "base/clock.h"
#include "shell/qt/dialog_operator.h"
#include "shell/qt/log_review.h"
#include "shell/qt/look.h"
#include "shell/qt/operator_view.h"
#include "shell/qt/quality_docks.h"
#include "shell/qt/renderer.h"
#include "shell/ui/ui.h"
#include "state/state.h"
#include "tools/quenda/operator_config.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  qtui::ApplyLook(app);

  QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("quenda"),
                     QStringLiteral("quenda"));
  base::SystemClock clock;
  qtui::DialogOperator op;
  op.SetSettings(&settings);
  auto state = std::make_unique<state::State>();  // large; outlives the model's workers
  ui::Ui model(clock, op);
  qtui::RendererOptions options;
  options.settings = &settings;
  qtui::Renderer renderer(model, options);
  qtui::OperatorView view(renderer, quenda_desktop::OperatorConfig());
  op.SetParentSource([&renderer] { return renderer.DialogParent(); });
  // "quenda LOG.txt": the finished run opens for review once the main window is up.
  if (argc > 1) {
    const QString log = QString::fromLocal8Bit(argv[argc - 1]);
    auto opened = std::make_shared<bool>(false);
    QObject::connect(&renderer, &qtui::Renderer::PanelShown, &view, [&view, log, opened](int) {
      if (*opened || view.quality() == nullptr) return;
      *opened = true;
      view.quality()->review().Open(log);
    });
  }

  int rc = 0;
  std::thread program([&] {
    model.BindUiThread();
    rc = app::RunQuenda(model, *state);
    QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
  });
  app.exec();
  program.join();
  op.SetParentSource({});
  return rc;
}
