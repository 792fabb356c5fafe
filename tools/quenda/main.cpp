// QUENDA on the desktop: the Qt front end over the panel model, and the program itself.
//
// The program's own loop (callbacks, timers, the worker's popups) runs on a thread of
// its own; the GUI thread only draws the model and posts the operator's actions to it.
// The process ends when the program's loop ends.

#include <QApplication>

#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "base/clock.h"
#include "measure/startup.h"
#include "measure/state.h"
#include "shell/qt/dialog_operator.h"
#include "shell/qt/look.h"
#include "shell/qt/renderer.h"
#include "shell/ui/ui.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  qtui::ApplyLook(app);

  base::SystemClock clock;
  qtui::DialogOperator op;
  auto state = std::make_unique<measure::State>();
  // The model counts the thread that made it as its UI thread until its loop runs, and
  // start-up already calls callbacks: so the program's thread makes it.
  std::unique_ptr<ui::Ui> model;
  std::promise<void> made, drawn;
  int rc = 0;
  std::thread program([&] {
    model = std::make_unique<ui::Ui>(clock, op);
    made.set_value();
    drawn.get_future().wait();
    rc = measure::RunQuenda(*model, *state);
    QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
  });
  made.get_future().wait();
  {
    qtui::Renderer renderer(*model);
    op.SetParentSource([&renderer] { return renderer.DialogParent(); });
    drawn.set_value();
    app.exec();
    program.join();
    op.SetParentSource({});
  }
  return rc;
}
