#include "tools/quenda/desktop.h"

#include <QApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>

#include "app/startup.h"
#include "base/clock.h"
#include "resources/quenda_uir.h"
#include "shell/qt/dialog_operator.h"
#include "shell/qt/log_review.h"
#include "shell/qt/operator_view.h"
#include "shell/qt/quality_docks.h"
#include "shell/qt/renderer.h"
#include "shell/ui/ui.h"
#include "state/state.h"
#include "tools/quenda/operator_config.h"

namespace quenda_desktop {
namespace {

constexpr std::array kEndSignals{SIGTERM, SIGINT, SIGHUP};

// Written by the signal handler, read on the GUI thread: a pipe is all a handler may use.
std::atomic<int> signal_write_fd{-1};

extern "C" void OnEndSignal(int) {
  const int fd = signal_write_fd.load();
  const char byte = 1;
  if (fd >= 0) [[maybe_unused]] const ssize_t n = write(fd, &byte, 1);
}

// The end signals turned into a readable pipe for as long as it lives; the handlers
// there before come back after it.
class EndSignals {
 public:
  EndSignals() {
    if (pipe2(fds_.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
      fds_ = {-1, -1};
      return;
    }
    signal_write_fd = fds_[1];
    struct sigaction sa {};
    sa.sa_handler = OnEndSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kEndSignals.size(); ++i) sigaction(kEndSignals[i], &sa, &before_[i]);
  }
  ~EndSignals() {
    if (fds_[0] < 0) return;
    Restore();
    signal_write_fd = -1;
    close(fds_[0]);
    close(fds_[1]);
  }
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

  int read_fd() const { return fds_[0]; }
  void Drain() {
    char buf[16];
    while (read(fds_[0], buf, sizeof buf) > 0) {
    }
  }
  /// The handlers from before: the next signal does what it did then.
  void Restore() {
    for (std::size_t i = 0; i < kEndSignals.size(); ++i) sigaction(kEndSignals[i], &before_[i], nullptr);
  }

 private:
  std::array<int, 2> fds_{-1, -1};
  std::array<struct sigaction, kEndSignals.size()> before_{};
};

}  // namespace

int RunDesktop(QApplication& app, const DesktopOptions& options) {
  // The program decides when it ends; its windows come and go (hidden, discarded) as
  // it pleases, and the last one going must not end the event loop under it.
  app.setQuitOnLastWindowClosed(false);
  base::SystemClock system_clock;
  base::Clock& clock = options.clock ? *options.clock : system_clock;
  qtui::DialogOperator op;
  op.SetSettings(options.settings);
  auto state = std::make_unique<state::State>();  // large; outlives the model's workers
  ui::Ui model(clock, op);
  qtui::RendererOptions render_options;
  render_options.settings = options.settings;
  std::function<void(QMenu*)> view_menu;  // an addition's items in the View menu
  render_options.extend_menu = [&view_menu](int menu, QMenu* m) {
    if (menu == res::menu::kViewMenu && view_menu) view_menu(m);
  };
  qtui::Renderer renderer(model, render_options);
  qtui::OperatorView view(renderer, OperatorConfig());
  op.SetParentSource([&renderer] { return renderer.DialogParent(); });
  DesktopParts parts{model, *state, view, op, view_menu};
  const std::shared_ptr<void> addition = options.extend ? options.extend(parts) : nullptr;
  if (!options.review_log.isEmpty()) {
    auto opened = std::make_shared<bool>(false);
    QObject::connect(&renderer, &qtui::Renderer::PanelShown, &view, [&view, log = options.review_log, opened](int) {
      if (*opened || view.quality() == nullptr) return;
      *opened = true;
      view.quality()->review().Open(log);
    });
  }

  EndSignals signals;
  std::unique_ptr<QSocketNotifier> notifier;
  if (signals.read_fd() >= 0) {
    notifier = std::make_unique<QSocketNotifier>(signals.read_fd(), QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [&] {
      signals.Drain();
      signals.Restore();
      notifier->setEnabled(false);
      model.Post([&model, s = state.get()] {
        app::CALLQUIT(model, *s, s->panels.menuHandle, res::menu::kQuit, s->panels.panelHandle);
      });
    });
  }

  int rc = 0;
  QObject loop_end;  // a call posted to it after the loop was ended otherwise goes with it
  std::thread program([&] {
    model.BindUiThread();
    rc = app::RunQuenda(model, *state);
    // exit, not quit: a quit first asks every window to close, and a panel's window
    // leaves that to the program, whose loop is over: the request would be refused
    // while a window the renderer has yet to take down is still up.
    QMetaObject::invokeMethod(&loop_end, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
  });
  if (options.started) options.started(renderer, model, *state);
  app.exec();
  program.join();
  op.SetParentSource({});
  op.SetMessageSink({});
  return rc;
}

}  // namespace quenda_desktop
