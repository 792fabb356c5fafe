// quenda-shots [--model VARO1|VARO4|VARO8] OUTDIR: starts the program on Qt's offscreen
// platform and writes PNG pictures of the main window in each program state, of every
// panel and tab page, and main-window.png (the README's picture) to OUTDIR. Prints each
// file written, and the time and memory start-up took until the parameters dialog was
// shown. With --model the dialog is set up for that analyzer as the dialog itself would
// be (channel counts, every measuring mode, the wiring codes), and each mode page is
// pictured as the mode choice shows it.
//
// Popups are answered by a logging operator: messages are acknowledged, questions
// answered "no", file and directory selections cancelled.

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QStackedWidget>
#include <QTabWidget>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "base/clock.h"
#include "config/config_state.h"
#include "resources/quenda_uir.h"
#include "measure/startup.h"
#include "measure/state.h"
#include "shell/qt/look.h"
#include "shell/qt/renderer.h"
#include "shell/ui/ui.h"

namespace {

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

// Peak resident memory in kB so far, from the kernel's account of this process.
long PeakRssKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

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

int ModelCode(const char* name) {
  if (std::strcmp(name, "VARO1") == 0) return config::kModelVaro1;
  if (std::strcmp(name, "VARO4") == 0) return config::kModelVaro4;
  if (std::strcmp(name, "VARO8") == 0) return config::kModelVaro8;
  return -1;
}

/// The counts, modes and wiring codes a discovery of `model` would leave; every page of
/// the dialog usable.
void UseModel(ui::Ui& ui, measure::State& s, int model) {
  s.as_param.model = model;
  s.config.rchan_num = model == config::kModelVaro1 ? 1 : model == config::kModelVaro4 ? 4 : 8;
  s.config.chan_num = model == config::kModelVaro1 ? 1 : model == config::kModelVaro4 ? 14 : 17;
  const measure::Panels& p = s.panels;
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

/// The main window as the README shows it: dialog closed, a VARO4 connected in normal
/// mode, four values chosen to be logged and the first lines of the data table.
void ShowcaseMain(ui::Ui& ui, measure::State& s) {
  namespace mp = res::main_panel;
  const int m = s.panels.panelHandle;
  ui.RemovePopup(0);
  measure::ApplyProgramState(ui, s, 1);
  const std::string esc(1, '\x1b');
  const char* available[] = {"Utrms", "Itrms", "P", "Q", "S", "PF", "f", "Urect", "Irect"};
  for (int ch = 1; ch <= 2; ++ch)
    for (const char* v : available)
      ui.InsertItem(m, mp::kAvailableList, -1, std::string(v) + ":" + std::to_string(ch),
                    ch * 100);
  const char* logged[] = {"Utrms:1", "Itrms:1", "P:1", "PF:1"};
  int n = 0;
  for (const char* v : logged) {
    ui.InsertItem(m, mp::kSignalList, -1, esc + "p12c" + std::to_string(++n) + esc + "p40l" + v, n);
    ui.CheckItem(m, mp::kSignalList, n - 1, true);
  }
  ui.SetValue(m, mp::kDescription, std::string("Channel 1: voltage 600 V range, current 10 A range"));
  ui.ResetTextBox(m, mp::kDataTable,
                  "Time       Utrms:1  Itrms:1  P:1      PF:1\n"
                  "10:00:00   230.12   4.9812   1121.4   0.9781\n"
                  "10:00:15   230.08   4.9907   1123.0   0.9783\n"
                  "10:00:30   229.97   5.0121   1126.9   0.9779\n"
                  "10:00:45   230.05   5.0034   1125.6   0.9780");
  ui.SetValue(m, mp::kCommandLine, std::string("ACTN;UTRMS1?;ITRMS1?;P1?;PF1?"));
  ui.SetValue(m, mp::kFileName, std::string("/home/lab/logs/motor-test.csv"));
  ui.SetValue(m, mp::kConnectionLed, 1);
  ui.SetValue(m, mp::kSavingLed, 1);
}

void QuietOffscreen(QtMsgType type, const QMessageLogContext&, const QString& msg) {
  if (msg.startsWith(QLatin1String("This plugin does not support"))) return;
  if (type != QtDebugMsg) std::fprintf(stderr, "%s\n", qPrintable(msg));
}

}  // namespace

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
  auto state = std::make_unique<measure::State>();

  double startup_ms = -1;
  long startup_rss = -1;
  QObject::connect(&renderer, &qtui::Renderer::PanelShown, [&](int panel) {
    if (startup_ms < 0 && panel == state->panels.panelPar2 && panel != 0) {
      startup_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      startup_rss = PeakRssKb();
    }
  });
  if (measure::StartQuenda(model, *state) != 0) {
    std::fprintf(stderr, "quenda-shots: start-up failed\n");
    return 1;
  }
  renderer.Flush();
  Settle(renderer);

  int written = 0, failed = 0;
  auto write = [&](QWidget* w, const std::string& name) { Write(w, out, name) ? ++written : ++failed; };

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
      if (page && qobject_cast<QStackedWidget*>(page->parentWidget())) {
        if (auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget()))
          tabs->setCurrentWidget(page);
      }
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
    // A tab page is pictured as its owner shows it: made the current page.
    if (canvas && qobject_cast<QStackedWidget*>(canvas->parentWidget())) {
      if (auto* tabs = qobject_cast<QTabWidget*>(canvas->parentWidget()->parentWidget()))
        tabs->setCurrentWidget(canvas);
      write(canvas, view->name);
      continue;
    }
    write(view->parent == 0 ? renderer.Window(h) : canvas, view->name);
  }
  write(renderer.MainWindow(), "panelHandle");
  ShowcaseMain(model, *state);
  Settle(renderer);
  write(renderer.MainWindow(), "main-window");

  std::printf("start-up to the parameters dialog shown: %.1f ms, peak resident %.1f MB\n",
              startup_ms, startup_rss / 1024.0);
  std::printf("%d pictures written to %s%s\n", written, argv[1],
              failed ? ", some failed" : "");
  return failed ? 1 : 0;
}
