/*
 * Makes the pictures of the power-quality docks by playing measurements against the simulated
 * analyzer and showing their logs. QualityPictures first has Play run each table entry headless in
 * a temporary directory, then starts one ShotProgram, opens the logs in its review one after
 * another and hands the main window to the caller's `write` at two sizes. LivePicture comes last
 * and takes its picture from inside a run that is still going. The working directory and the visa
 * state belong to the whole process, so Play and LivePicture reset visa before and after their run
 * and put the directory back.
 */
#include "tools/quenda-shots/quality_pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QMainWindow>
#include <QCheckBox>

#include <cstdio>
#include <memory>
#include <vector>

#include "app/startup.h"
#include "shell/qt/log_review.h"
#include "shell/qt/operator_view.h"
#include "shell/qt/quality_docks.h"
#include "shell/qt/renderer.h"
#include "shell/ui/headless.h"
#include "state/state.h"
#include "tools/quenda-demo/demo_flow.h"
#include "tools/quenda/operator_config.h"
#include "visa/visa_config.h"

namespace quality_pictures {
namespace {

constexpr int kDesktopChrome = 64;  // a title bar and a desktop panel

// One row of the table in QualityPictures. `name` serves three ends: the run's directory, the
// choice of the dock and the picture's file name. The other fields go into demo::Options as they
// are, with orders counted from 1 to `order_to`.
struct Run {
  const char* name;
  const char* target;
  int mode;
  std::vector<std::string> values;
  std::string harmonic;
  int order_to;
};

/// Plays `run` headless into `dir`; the first log file, "" on failure.
std::string Play(const Run& run, const QString& dir) {
  // Clears what an earlier run left, so a demo_0.txt found here afterwards can only come from this
  // run.
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
  const QString back = QDir::currentPath();
  QDir::setCurrent(dir);
  ui::Headless h;
  h.op.SetLogOnly(true);
  visa::ResetForTests();
  demo::UseSimulatedAnalyzer(h, run.target);
  state::State s;
  demo::Options o;
  o.dir = dir.toStdString();
  o.seconds = 20;
  o.mode = run.mode;
  o.values = run.values;
  o.harmonic = run.harmonic;
  o.order_from = 1;
  o.order_to = run.order_to;
  std::vector<std::string> steps;
  // The short circuit keeps demo::Play from running on a program that did not start.
  const bool ok = app::StartQuenda(h.ui, s) == 0 && demo::Play(h, s, o, &steps) == 0;
  if (!ok)
    for (const std::string& line : steps) std::fprintf(stderr, "quenda-shots: %s: %s\n", run.name, line.c_str());
  visa::ResetForTests();
  QDir::setCurrent(back);
  // Built from `dir` rather than from the working directory, which has already been switched back.
  return ok ? (dir + QStringLiteral("/demo_0.txt")).toStdString() : std::string();
}

// Handling events and flushing the renderer can each give the other new work, a resize for
// instance, so the two alternate a few times before a picture is taken.
void Settle(qtui::Renderer& r) {
  for (int i = 0; i < 4; ++i) {
    QCoreApplication::processEvents();
    r.Flush();
  }
}

/// The harmonics dock following a CE run live, as the run's rows reach the table.
bool LivePicture(const std::function<bool(QWidget*, const std::string&)>& write, const QString& dir) {
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
  const QString back = QDir::currentPath();
  // The toolbar's icons are read from "buttons/" of the working directory.
  if (QDir(back + QStringLiteral("/buttons")).exists())
    QFile::link(back + QStringLiteral("/buttons"), dir + QStringLiteral("/buttons"));
  QDir::setCurrent(dir);
  visa::ResetForTests();
  ShotProgram p("sim:VARO8?harmonics=above-class-a");
  qtui::Renderer& renderer = p.renderer;
  qtui::OperatorView& view = p.view;
  bool ok = p.started;
  bool pictured = false;
  demo::Options o;
  o.dir = dir.toStdString();
  o.seconds = 36000;  // the picture ends the run
  o.mode = 1;
  o.values = {"Itrms1", "P1", "PF1", "Ithd1"};
  o.harmonic = "Iharm1";
  o.order_to = 40;
  // Called while the run goes on: true lets it continue, false ends it. Until the log holds 20
  // rows there is too little to show; then the picture is taken once and the run stopped.
  o.watching = [&] {
    renderer.Flush();
    qtui::QualityDocks* q = view.quality();
    if (!q || q->data().log().rows() < 20) return true;
    q->data().Flush();
    q->harmonics_dock()->show();
    q->harmonics_dock()->raise();
    QMainWindow* main = renderer.MainWindow();
    main->resize(QSize(1366, 768) - QSize(0, kDesktopChrome));
    Settle(renderer);
    view.FitTrends();
    Settle(renderer);
    pictured = write(main, "dock-harmonics-live-1366x768");
    return false;
  };
  std::vector<std::string> steps;
  if (ok) ok = demo::Play(p.h, *p.state, o, &steps) == 0;
  if (!ok)
    for (const std::string& line : steps) std::fprintf(stderr, "quenda-shots: live: %s\n", line.c_str());
  visa::ResetForTests();
  QDir::setCurrent(back);
  // `pictured` counts separately, because a run that ends before its 20th row can succeed without
  // a picture.
  return ok && pictured;
}

}  // namespace

// The members are built in the order of their declaration, and that order matters: the renderer
// needs `h.ui`, and the view needs the renderer. The simulated analyzer must be in place before
// StartQuenda runs. A failed start shows only in `started`, which callers check before they use
// the panels.
ShotProgram::ShotProgram(const std::string& target)
    : renderer(h.ui, qtui::RendererOptions{0}), view(renderer, quenda_desktop::OperatorConfig()),
      state(std::make_unique<state::State>()) {
  h.op.SetLogOnly(true);
  demo::UseSimulatedAnalyzer(h, target);
  started = app::StartQuenda(h.ui, *state) == 0;
}

bool QualityPictures(const std::function<bool(QWidget*, const std::string&)>& write) {
  const Run runs[] = {
      {"harmonics", "sim:VARO4?harmonics=above-class-a&options=132875", 1, {"Itrms1", "P1", "PF1", "Ithd1"}, "Iharm1", 40},
      {"phasors", "sim:VARO4", 0,
       {"Utrms1", "UP1", "Itrms1", "IP1", "Utrms2", "UP2", "Itrms2", "IP2", "Utrms3", "UP3", "Itrms3", "IP3"}, "", 1},
      {"compliance", "sim:VARO8?harmonics=above-class-a", 1, {"Itrms1", "P1", "PF1", "Ithd1"}, "Iharm1", 40},
      {"flicker", "sim:VARO1", 2, {"Uhw1", "Pst1", "f1", "Utrms1"}, "", 1},
  };
  const QString root = QDir::tempPath() + QStringLiteral("/quenda_shots_quality");
  std::vector<std::string> logs;
  // Every run is finished before the program below starts, since Play resets visa and moves the
  // working directory under whatever is running. The first failure ends the function, as each log
  // is needed later.
  for (const Run& r : runs) {
    logs.push_back(Play(r, root + "/" + QString::fromLatin1(r.name)));
    if (logs.back().empty()) return false;
  }

  ShotProgram program("sim:VARO4");
  qtui::Renderer& renderer = program.renderer;
  qtui::OperatorView& view = program.view;
  if (!program.started) return false;
  Settle(renderer);
  QMainWindow* main = renderer.MainWindow();
  qtui::QualityDocks* q = view.quality();
  if (!main || !q) return false;
  q->harmonics()->statistics()->setChecked(true);
  bool ok = true;
  for (std::size_t k = 0; k < std::size(runs); ++k) {
    // As "Open a log file" opens it.
    q->review().SetQuiet(true);
    if (!q->review().Open(QString::fromStdString(logs[k])) || !q->review().Finish()) {
      std::fprintf(stderr, "quenda-shots: %s: %s\n", runs[k].name, q->review().why().c_str());
      return false;
    }
    const std::string name = runs[k].name;
    // The flicker run has no dock of its own here and falls through to the compliance dock.
    QDockWidget* dock = name == "harmonics" ? q->harmonics_dock()
                        : name == "phasors" ? q->phasor_dock()
                                            : q->compliance_dock();
    dock->show();
    dock->raise();
    for (const QSize screen : {QSize(1920, 1080), QSize(1366, 768)}) {
      // The window leaves room for the desktop: 1080 - 64 gives a height of 1016, and 768 - 64
      // gives 704. The file name still carries the full screen size.
      main->resize(screen - QSize(0, kDesktopChrome));
      Settle(renderer);
      // The trends are fitted to the new size, so the resize has to settle first; the second
      // Settle brings the fitted trends to the screen.
      view.FitTrends();
      Settle(renderer);
      // `write` stands before `&& ok`, so one failed picture does not keep the others from being
      // written.
      ok = write(main, "dock-" + name + "-" + std::to_string(screen.width()) + "x" + std::to_string(screen.height())) && ok;
    }
  }
  ok = LivePicture(write, root + QStringLiteral("/live")) && ok;
  QDir(root).removeRecursively();
  return ok;
}

}  // namespace quality_pictures
