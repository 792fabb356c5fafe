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
#include <functional>
#include <memory>
#include <thread>

#include "app/startup.h"
#include "base/clock.h"
#include "resources/quenda_uir.h"
#include "shell/qt/dialog_operator.h"
#include "shell/qt/look.h"
#include "shell/qt/operator_view.h"
#include "shell/qt/renderer.h"
#include "shell/ui/ui.h"
#include "state/state.h"
#include "tools/quenda/operator_config.h"
#ifdef QUENDA_WITH_REMOTE
#include "tools/quenda/sharing.h"
#endif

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
  // "Share live view..." joins the View menu whenever it is built.
  std::function<void(QMenu*)> add_sharing;
  options.extend_menu = [&add_sharing](int menu, QMenu* m) {
    if (menu == res::menu::kViewMenu && add_sharing) add_sharing(m);
  };
  qtui::Renderer renderer(model, options);
  qtui::OperatorView view(renderer, quenda_desktop::OperatorConfig());
#ifdef QUENDA_WITH_REMOTE
  quenda_desktop::Sharing sharing(model, *state, view, quenda_desktop::OperatorConfig().limits, &settings);
  add_sharing = [&sharing](QMenu* m) { sharing.AddTo(m); };
  op.SetMessageSink([&sharing](const std::string& title, const std::string& text) { sharing.Told(title, text); });
#endif
  op.SetParentSource([&renderer] { return renderer.DialogParent(); });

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
