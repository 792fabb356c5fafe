// quenda-shots [--model VARO1|VARO4|VARO8] OUTDIR: starts the program on Qt's offscreen
// platform and writes PNG pictures of the main window in each program state, of every
// panel and tab page, and main-run.png and graph-run.png from a run against the
// in-process simulator (the README's picture) to OUTDIR, with main-run-1920x1080.png and
// main-run-1366x768.png: the main window during that run with its readout, trends and
// status bar, as large as each screen leaves room for; dock-*-WxH.png: the harmonics,
// phasor and compliance docks showing runs against the simulator at both sizes; the scope dialog, the retrieval
// dialog and the waveform view of a capture from the simulator; view-*.png: the waveform
// and spectrum view of a capture, whole and zoomed, linear and logarithmic. Prints each
// file written, and the time and memory start-up took until the parameters dialog was
// shown. With --model the dialog is set up for that analyzer as the dialog itself would
// be (channel counts, every measuring mode, the wiring codes), and each mode page is
// pictured as the mode choice shows it.
//
// Popups are answered by a logging operator: messages are acknowledged, questions
// answered "no", file and directory selections cancelled.

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QMainWindow>
#include <QStackedWidget>
#include <QTabWidget>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/sampling.h"
#include "app/startup.h"
#include "config/signal_list.h"
#include "config/signal_panel.h"
#include "base/clock.h"
#include "base/process_memory.h"
#include "logger/drive.h"
#include "logger/project_list.h"
#include "measure/program_state.h"
#include "measure/reply.h"
#include "measure/run.h"
#include "measure/session_close.h"
#include "measure/session_init.h"
#include "resources/quenda_uir.h"
#include "scope/scope_params.h"
#include "shell/qt/look.h"
#include "shell/qt/operator_view.h"
#include "shell/qt/renderer.h"
#include "shell/qt/run_feed.h"
#include "shell/ui/headless.h"
#include "shell/ui/ui.h"
#include "state/config_state.h"
#include "state/state.h"
#include "tools/quenda-demo/demo_flow.h"
#include "tools/quenda-shots/quality_pictures.h"
#include "tools/quenda-shots/view_pictures.h"
#include "tools/quenda/operator_config.h"
#include "visa/visa_config.h"

namespace {

// Height a maximised window leaves to the desktop's title bar and panel.
constexpr int kDesktopChrome = 64;

class LoggingOperator final : public ui::Operator {
 public:
  void Message(const std::string& title, const std::string& text) override {
    std::printf("popup  %s: %s\n", title.c_str(), text.c_str());
  }
  int Confirm(const std::string& title, const std::string& text) override {
    std::printf("popup  %s: %s -> no\n", title.c_str(), text.c_str());
    return 0;
  }
  int SelectFile(const ui::FileRequest& r, std::string*) override {
    std::printf("popup  file selection \"%s\" -> cancelled\n", r.title.c_str());
    return 0;
  }
  int SelectDirectory(const std::string&, const std::string& title, std::string*) override {
    std::printf("popup  directory selection \"%s\" -> cancelled\n", title.c_str());
    return 0;
  }
};

void Settle(qtui::Renderer& r) {
  for (int i = 0; i < 4; ++i) {
    QCoreApplication::processEvents();
    r.Flush();
  }
}

bool Write(QWidget* w, const QDir& dir, const std::string& name) {
  if (!w) return false;
  const QString path = dir.filePath(QString::fromStdString(name) + QStringLiteral(".png"));
  if (!w->grab().save(path)) {
    std::fprintf(stderr, "quenda-shots: cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("wrote  %s\n", qPrintable(path));
  return true;
}

/// Makes a tab page the current page of its tab control, as its owner shows it; false
/// when `canvas` is no tab page.
bool ShowAsCurrentPage(QWidget* canvas) {
  if (!canvas || !qobject_cast<QStackedWidget*>(canvas->parentWidget())) return false;
  if (auto* tabs = qobject_cast<QTabWidget*>(canvas->parentWidget()->parentWidget()))
    tabs->setCurrentWidget(canvas);
  return true;
}

int ModelCode(const char* name) {
  if (std::strcmp(name, "VARO1") == 0) return state::kModelVaro1;
  if (std::strcmp(name, "VARO4") == 0) return state::kModelVaro4;
  if (std::strcmp(name, "VARO8") == 0) return state::kModelVaro8;
  return -1;
}

/// The counts, modes and wiring codes a discovery of `model` would leave; every page of
/// the dialog usable.
void UseModel(ui::Ui& ui, state::State& s, int model) {
  s.as_param.model = model;
  s.config.rchan_num = model == state::kModelVaro1 ? 1 : model == state::kModelVaro4 ? 4 : 8;
  s.config.chan_num = model == state::kModelVaro1 ? 1 : model == state::kModelVaro4 ? 14 : 17;
  const state::Panels& p = s.panels;
  ui.ClearList(p.panelMeas, res::meas::kMode);
  const char* modes[] = {"Norm", "CE-Harm", "Flicker", "Harm100", "Trans."};
  for (int m = 0; m < 5; ++m) ui.InsertItem(p.panelMeas, res::meas::kMode, -1, modes[m], m);
  const std::pair<int, int> rings[] = {{p.panelMeasN, res::meas_n::kWire},
                                       {p.panelMeasN, res::meas_n::kWire2},
                                       {p.panelMeasH100, res::meas_h100::kWire},
                                       {p.panelMeasH100, res::meas_h100::kWire2},
                                       {p.panelMeasT, res::meas_t::kWire}};
  for (auto [panel, ring] : rings) {
    ui.ClearList(panel, ring);
    for (int code = 0; code <= 15; ++code)
      ui.InsertItem(panel, ring, -1, "Wiring " + std::to_string(code), code);
  }
  const auto tab = ui.ViewControl(p.panelPar2, res::par2::kTab);
  for (std::size_t i = 0; tab && i < tab->tab_pages.size(); ++i)
    ui.SetTabPageDimmed(p.panelPar2, res::par2::kTab, static_cast<int>(i), false);
}

/// Plot marks 1..6 on the first six picked values, as the operator sets them: a check,
/// then right clicks until the mark shows the plot.
int MarkPlots(ui::Ui& ui, const state::State& s) {
  const int m = s.panels.panelHandle;
  const int n = std::min<int>(6, static_cast<int>(s.config.signals.items.size()));
  for (int i = 0; i < n; ++i) {
    int rc = ui.UserCheckItem(m, res::main_panel::kSignalList, i, true);
    for (int k = 0; k < i && rc >= 0; ++k) rc = ui.UserRightClick(m, res::main_panel::kSignalList, i);
    if (rc < 0) return rc;
  }
  return 0;
}

/// A real run against the in-process simulator, played on the panels by the demo flow;
/// once the plot buffer is full the main window and the plot panel are pictured.
bool RunPictures(const std::function<bool(QWidget*, const std::string&)>& write) {
  const std::string dir = (QDir::tempPath() + QStringLiteral("/quenda_shots_run")).toStdString();
  QDir(QString::fromStdString(dir)).removeRecursively();
  QDir().mkpath(QString::fromStdString(dir));
  const QString back = QDir::currentPath();
  // The program reads "setting.cfg" and its toolbar's "buttons/" from its working directory.
  if (QDir(back + QStringLiteral("/buttons")).exists())
    QFile::link(back + QStringLiteral("/buttons"),
                QString::fromStdString(dir) + QStringLiteral("/buttons"));
  QDir::setCurrent(QString::fromStdString(dir));
  quality_pictures::ShotProgram program("sim:VARO4");
  ui::Headless& h = program.h;
  qtui::Renderer& renderer = program.renderer;
  qtui::OperatorView& view = program.view;
  std::unique_ptr<state::State>& state = program.state;
  bool ok = program.started;
  bool pictured = false;
  demo::Options o;
  o.dir = dir;
  // On the fake clock the worker runs far ahead of this thread: a long limit keeps the run
  // going while the full plot buffer is pictured.
  o.seconds = 36000;
  o.note = "run pictured";
  o.before_connect = [&] {
    // The parameters dialog as the discovered analyzer and the confirmed set-up leave it.
    renderer.Flush();
    Settle(renderer);
    pictured = write(renderer.Window(state->panels.panelPar2), "parameters-discovered");
    return MarkPlots(h.ui, *state);
  };
  o.watching = [&] {
    // The operator's view follows the run as a screen would show it, row by row.
    renderer.Flush();
    std::size_t rows = 0;
    state->graph_buf.With([&](const std::deque<std::vector<double>>& b) { rows = b.size(); });
    if (rows < static_cast<std::size_t>(measure::kPlotRows)) return true;
    Settle(renderer);
    // The worker runs on while the panels are drawn: one flush right after the plots are
    // redrawn gives the table and the plots the same moment of the run.
    measure::cbTimer(h.ui, *state, state->panels.panelHandle, res::main_panel::kTimer,
                     ui::Event::TimerTick, 0, 0);
    renderer.Flush();
    QMainWindow* main = renderer.MainWindow();
    pictured = write(renderer.Window(state->panels.panelGraph), "graph-run") && pictured;
    // The docks stay out of the README's picture of the panel itself.
    view.readout_dock()->hide();
    view.trend_dock()->hide();
    main->resize(main->sizeHint());
    Settle(renderer);
    pictured = write(main, "main-run") && pictured;
    view.readout_dock()->show();
    view.trend_dock()->show();
    for (const QSize screen : {QSize(1920, 1080), QSize(1366, 768)}) {
      // A maximised window: the screen less a title bar and a panel of the desktop.
      main->resize(screen - QSize(0, kDesktopChrome));
      Settle(renderer);
      view.FitTrends();  // as a first start on that screen arranges them
      Settle(renderer);
      pictured = write(main, "main-run-" + std::to_string(screen.width()) + "x" +
                                 std::to_string(screen.height())) &&
                 pictured;
    }
    return false;
  };
  std::vector<std::string> steps;
  if (ok) ok = demo::Play(h, *state, o, &steps) == 0;
  if (!ok)
    for (const std::string& line : steps) std::fprintf(stderr, "quenda-shots: run: %s\n", line.c_str());
  QDir::setCurrent(back);
  QDir(QString::fromStdString(dir)).removeRecursively();
  return ok && pictured;
}

/// A capture of the run's timer against the in-process simulator with Utrms1 picked:
/// the scope dialog as the session leaves it (panelScope_session), the retrieval dialog
/// with its signal kinds and channels (panelDAvail_capture) and the view with the first
/// item's waveform plotted (panelView_capture).
bool ScopePictures(const std::function<bool(QWidget*, const std::string&)>& write) {
  const QString dir = QDir::tempPath() + QStringLiteral("/quenda_shots_scope");
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
  const QString back = QDir::currentPath();
  QDir::setCurrent(dir);
  std::ofstream(QDir(dir).filePath(QStringLiteral("setting.cfg")).toStdString())
      << "2\n\n" << (dir + QStringLiteral("/run")).toStdString() << "\n\n"
      << "SYST:LANG SHORT;*OPC?\nCYCL 0.500000;*OPC?\nFRMT PACKED;*OPC?\n";
  // The simulated analyzers made for the run before keep the clock of its own
  // headless model, which is gone: this capture gets analyzers of its own.
  visa::ResetForTests();
  ui::Headless h;
  h.op.SetLogOnly(true);
  demo::UseSimulatedAnalyzer(h);
  qtui::Renderer renderer(h.ui, qtui::RendererOptions{0});
  auto s = std::make_unique<state::State>();
  bool ok = app::StartQuenda(h.ui, *s) == 0;
  const state::Panels& p = s->panels;
  if (ok) {
    h.ui.RemovePopup(p.panelPar2);
    s->iface.baud = 115200;
    config::ResetCatalogue(s->config, 0);
    for (std::size_t i = 0; i < s->config.sig_list.size(); ++i) {
      int to = 1;
      if (s->config.sig_list[i].label == "Utrms1") config::Pick(s->config, static_cast<int>(i), 1, &to, 0);
    }
    config::ShowSignalList(h.ui, *s);
    measure::ChangeOperationalMode(h.ui, *s, 0);
    app::ChangeSampleMode(h.ui, *s);  // sampling values on
    ok = measure::InitVAROSession(h.ui, *s) == 0;
  }
  bool pictured = false;
  if (ok) {
    scope::cbScopePar(h.ui, *s);
    Settle(renderer);
    pictured = write(renderer.Window(p.panelScope), "panelScope_session");
    h.ui.RemovePopup(p.panelScope);
    h.ui.SetValue(p.panelDAvail, res::davail::kStartA, -0.002);
    h.ui.SetValue(p.panelDAvail, res::davail::kStopA, 0.018);
    ok = measure::StartMeasure(h.ui, *s) == 0;
    if (ok) h.RunFor(16);  // the timer's first capture comes after 15 s
    ok = ok && !s->retrieval.items.empty();
  }
  if (ok) {
    // Both dialogs as the operator opens them again after the capture.
    h.ui.DisplayPanel(p.panelDAvail);
    Settle(renderer);
    pictured = write(renderer.Window(p.panelDAvail), "panelDAvail_capture") && pictured;
    h.ui.DisplayPanel(p.panelView);
    Settle(renderer);
    // The whole view, as large as its panel asks, rather than the first window's size.
    QWidget* view = renderer.Window(p.panelView);
    if (view) view->resize(view->sizeHint());
    Settle(renderer);
    pictured = write(view, "panelView_capture") && pictured;
  }
  if (s->VAROX_open.load() == 1) measure::CloseVAROSession(h.ui, *s, 0);
  QDir::setCurrent(back);
  QDir(dir).removeRecursively();
  if (!ok) std::fprintf(stderr, "quenda-shots: the scope capture failed\n");
  return ok && pictured;
}

void QuietOffscreen(QtMsgType type, const QMessageLogContext&, const QString& msg) {
  if (msg.startsWith(QLatin1String("This plugin does not support"))) return;
  if (type != QtDebugMsg) std::fprintf(stderr, "%s\n", qPrintable(msg));
}

}  // namespace

/// The start page listing a VEDRA drive that holds a running recording of a running
/// project and a stopped project (panelStart_projects).
bool ProjectListPicture(ui::Ui& model, state::State& s, qtui::Renderer& renderer,
                        const std::function<bool(QWidget*, const std::string&)>& write) {
  QDir drive(QDir::temp().filePath(QStringLiteral("quenda-shots-drive")));
  QDir().mkpath(drive.path());
  auto put = [&](const char* name, std::initializer_list<std::uint32_t> words) {
    std::ofstream out(drive.filePath(QString::fromLatin1(name)).toStdString(), std::ios::binary);
    for (std::uint32_t w : words)
      for (int i = 0; i < 4; ++i) out.put(static_cast<char>(w >> (8 * i)));
  };
  put("field_test.tml", {1});
  put("field_test_0.hdr", {1});
  put("field_test_0_0.pqr", {0x20260114, 0x08300000});
  put("field_test_0.act", {0x20260115, 0x16451200});
  put("bench_run.tml", {3});
  put("old_project.tml", {0});
  const int start = s.panels.panelStart;
  model.SetValue(start, res::start::kLogger, 1);
  model.CallCtrlCallback(start, res::start::kLogger, ui::Event::Commit, 0, 0);
  model.SetValue(start, res::start::kLoggerAction, 2);
  model.CallCtrlCallback(start, res::start::kLoggerAction, ui::Event::Commit, 0, 0);
  const logger::Drive d(drive.path().toStdString());
  s.project_drive = d.dir();
  model.ClearList(start, res::start::kProjectList);
  logger::ListProjects(model, start, res::start::kProjectList, d, &s.project_files);
  QWidget* page = renderer.Canvas(start);
  ShowAsCurrentPage(page);
  Settle(renderer);
  const bool done = write(page, "panelStart_projects");
  drive.removeRecursively();
  return done;
}

int main(int argc, char** argv) {
  const auto t0 = std::chrono::steady_clock::now();
  int analyzer = -1;
  if (argc == 4 && std::strcmp(argv[1], "--model") == 0) {
    analyzer = ModelCode(argv[2]);
    argv[1] = argv[3];
    argc = 2;
    if (analyzer < 0) {
      std::fprintf(stderr, "quenda-shots: unknown model %s\n", argv[2]);
      return 2;
    }
  }
  if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
    std::fprintf(stderr, "usage: quenda-shots [--model VARO1|VARO4|VARO8] OUTDIR\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietOffscreen);
  QApplication app(argc, argv);
  qtui::ApplyLook(app);
  const QDir out(QString::fromLocal8Bit(argv[1]));
  if (!QDir().mkpath(out.path())) {
    std::fprintf(stderr, "quenda-shots: cannot make %s\n", argv[1]);
    return 1;
  }

  base::SystemClock clock;
  LoggingOperator op;
  ui::Ui model(clock, op);
  qtui::Renderer renderer(model, qtui::RendererOptions{0});
  auto state = std::make_unique<state::State>();

  double startup_ms = -1;
  long startup_rss = -1;
  QObject::connect(&renderer, &qtui::Renderer::PanelShown, [&](int panel) {
    if (startup_ms < 0 && panel == state->panels.panelPar2 && panel != 0) {
      startup_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      startup_rss = base::PeakRssKb();
    }
  });
  if (app::StartQuenda(model, *state) != 0) {
    std::fprintf(stderr, "quenda-shots: start-up failed\n");
    return 1;
  }
  renderer.Flush();
  Settle(renderer);

  int written = 0, failed = 0;
  auto write = [&](QWidget* w, const std::string& name) {
    const bool done = Write(w, out, name);
    done ? ++written : ++failed;
    return done;
  };

  const int main_panel = state->panels.panelHandle;
  write(renderer.Window(state->panels.panelPar2), "startup");
  for (int s = 0; s <= 3; ++s) {
    measure::ApplyProgramState(model, *state, s);
    Settle(renderer);
    write(renderer.MainWindow(), "main_state" + std::to_string(s));
  }
  measure::ApplyProgramState(model, *state, 0);
  Settle(renderer);

  if (analyzer >= 0) {
    UseModel(model, *state, analyzer);
    const int meas = state->panels.panelMeas;
    const char* names[] = {"normal", "ce", "flicker", "h100", "transient"};
    for (int m = 0; m < 5; ++m) {
      model.SetValue(meas, res::meas::kMode, m);
      model.CallCtrlCallback(meas, res::meas::kMode, ui::Event::Commit, 0, 0);
      QWidget* page = renderer.Canvas(meas);
      ShowAsCurrentPage(page);
      Settle(renderer);
      write(page, std::string("panelMeas_") + names[m]);
    }
    model.SetValue(meas, res::meas::kMode, 0);
    model.CallCtrlCallback(meas, res::meas::kMode, ui::Event::Commit, 0, 0);
    Settle(renderer);
  }

  for (int h : model.Panels()) {
    const auto view = model.ViewPanel(h);
    if (!view || h == main_panel) continue;
    QWidget* canvas = renderer.Canvas(h);
    if (ShowAsCurrentPage(canvas)) {
      write(canvas, view->name);
      continue;
    }
    write(view->parent == 0 ? renderer.Window(h) : canvas, view->name);
  }
  write(renderer.MainWindow(), "panelHandle");
  ProjectListPicture(model, *state, renderer, write);
  if (!view_capture::ViewPictures(model, *state, renderer, write)) ++failed;
  if (!RunPictures(write)) ++failed;
  if (!ScopePictures(write)) ++failed;
  if (!quality_pictures::QualityPictures(write)) ++failed;

  std::printf("start-up to the parameters dialog shown: %.1f ms, peak resident %.1f MB\n",
              startup_ms, startup_rss / 1024.0);
  std::printf("%d pictures written to %s%s\n", written, argv[1],
              failed ? ", some failed" : "");
  return failed ? 1 : 0;
}
