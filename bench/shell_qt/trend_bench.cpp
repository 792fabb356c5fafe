// A week of ten rows a second (6 048 000 rows) written into the program's data table as
// the run writes it (rolling its oldest row out beyond 51), read by the real operator's
// view on the offscreen platform. Then the trends, undocked to 1920x1080, are drawn while
// following the run, zooming from the whole week to seconds and back, and panning, and
// the data table is scrolled from its first row to its last. Prints frame times (min /
// median / max against 16 ms) and the peak resident memory the replay added per point.
//
//   shell_qt_trend_bench [--rows N] [--columns C]

#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/startup.h"
#include "base/process_memory.h"
#include "config/value_text.h"
#include "resources/quenda_uir.h"
#include "shell/qt/look.h"
#include "shell/qt/operator_view.h"
#include "shell/qt/renderer.h"
#include "shell/qt/run_feed.h"
#include "shell/qt/run_table.h"
#include "shell/qt/trend_view.h"
#include "shell/ui/headless.h"
#include "state/state.h"
#include "tools/quenda/operator_config.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kGoalMs = 16.0;

struct Frames {
  std::vector<double> ms;
  void Print(const char* what) {
    std::sort(ms.begin(), ms.end());
    const double med = ms[ms.size() / 2], worst = ms.back();
    std::printf("%-34s %4zu frames  min %6.2f  median %6.2f  max %6.2f ms   goal <= %.0f ms: %s\n", what,
                ms.size(), ms.front(), med, worst, kGoalMs, worst <= kGoalMs ? "met" : "not met");
  }
};

// Row `i` of the run as the program writes it: ten rows a second from 5 January 2026, the
// values a slow swing, a faster ripple and noise, so every pixel column has a spread.
void RowLine(long i, int columns, std::string* line) {
  const long s = i / 10;
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%02ld-01-2026     %02ld:%02ld:%02ld       ", 5 + s / 86400 % 26,
                s / 3600 % 24, s / 60 % 60, s % 60);
  *line = stamp;
  std::uint64_t noise = 88172645463325252ull ^ static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ull;
  char text[config::kValueTextSize];
  for (int c = 0; c < columns; ++c) {
    noise ^= noise << 13, noise ^= noise >> 7, noise ^= noise << 17;
    const double v = 230 + 5 * std::sin(i * 1e-5 * (c + 1)) + std::sin(i * 3e-3) +
                     static_cast<double>(noise % 1000) * 1e-4;
    const int n = config::FormatValue(v, text);
    line->append(text, static_cast<std::size_t>(n));
    line->append(static_cast<std::size_t>(std::max(1, 15 - n)), ' ');
  }
}

void QuietOffscreen(QtMsgType type, const QMessageLogContext&, const QString& msg) {
  if (type != QtDebugMsg && type != QtInfoMsg) std::fprintf(stderr, "qt: %s\n", qPrintable(msg));
}

}  // namespace

int main(int argc, char** argv) {
  long rows = 7L * 86400 * 10;
  int columns = 6;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--rows") == 0) rows = std::atol(argv[i + 1]);
    else if (std::strcmp(argv[i], "--columns") == 0) columns = std::clamp(std::atoi(argv[i + 1]), 1, 6);
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietOffscreen);
  int qt_argc = 1;
  QApplication app(qt_argc, argv);
  qtui::ApplyLook(app);

  ui::Headless h;
  h.op.SetLogOnly(true);
  qtui::Renderer renderer(h.ui, qtui::RendererOptions{0});
  qtui::OperatorView view(renderer, quenda_desktop::OperatorConfig());
  auto state = std::make_unique<state::State>();
  if (app::StartQuenda(h.ui, *state) != 0) {
    std::fprintf(stderr, "trend bench: start-up failed\n");
    return 1;
  }
  auto settle = [&] {
    h.ui.ProcessSystemEvents();
    renderer.Flush();
    QCoreApplication::processEvents();
  };
  settle();
  const int main_panel = state->panels.panelHandle, table_control = res::main_panel::kDataTable;
  // One curve per plot, each its own column.
  std::string header = "Date           Time           ";
  for (int c = 0; c < columns; ++c) {
    const std::string name = "U" + std::to_string(c + 1);
    header += name + std::string(15 - name.size(), ' ');
    h.ui.SetAttr(state->panels.panelGraph, res::graph::Chart(c + 1), ui::Attr::Label, name + ",V  ");
    h.ui.SetAttr(state->panels.panelGraph, res::graph::Chart(c + 1), ui::Attr::Dimmed, 0);
  }
  h.ui.ResetTextBox(main_panel, table_control, "");
  h.ui.InsertLine(main_panel, table_control, 0, header);
  settle();
  qtui::TrendView* trends = view.trends();
  QDockWidget* dock = view.trend_dock();
  if (!trends || !dock) {
    std::fprintf(stderr, "trend bench: no trends\n");
    return 1;
  }
  dock->setFloating(true);
  dock->resize(1920, 1080);
  dock->show();
  settle();

  dock->hide();
  const long before_kb = base::PeakRssKb();
  std::string line;
  const auto replay0 = Clock::now();
  int lines = 1;
  for (long i = 0; i < rows; ++i) {
    RowLine(i, columns, &line);
    if (lines > 51) {
      h.ui.RollLine(main_panel, table_control, 1, &line);
    } else {
      h.ui.AppendLine(main_panel, table_control, line);
      ++lines;
    }
    // The front end takes what came since its last look, well within the edits the table
    // keeps; the trends are hidden meanwhile and drawn below.
    if (i % 100 == 99) settle();
  }
  settle();
  dock->show();
  settle();
  const double replay_s = std::chrono::duration<double>(Clock::now() - replay0).count();
  const long after_kb = base::PeakRssKb();
  const qtui::TrendStore& store = view.feed().store();
  const double points = static_cast<double>(store.size()) * columns;
  std::printf("replayed %ld rows x %d columns in %.1f s (%.2f us per row); the trends hold %zu rows\n", rows,
              columns, replay_s, replay_s * 1e6 / static_cast<double>(rows), store.size());
  const double rss_per_point = (after_kb - before_kb) * 1024.0 / points;
  std::printf("%-34s %6.2f bytes per point   goal <= 16: %s\n", "peak resident growth",
              rss_per_point, rss_per_point <= 16 ? "met" : "not met");
  std::printf("%-34s %6.2f bytes per point\n", "store's own heap", store.bytes() / points);

  QImage frame(trends->size(), QImage::Format_ARGB32_Premultiplied);
  auto draw = [&] {
    const auto t0 = Clock::now();
    QPainter p(&frame);
    trends->render(&p);
    p.end();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  };
  std::printf("trends drawn at %dx%d, %zu plots\n", trends->width(), trends->height(), trends->ShownPlots().size());
  draw();  // fonts and caches

  Frames follow;
  for (int k = 0; k < 60; ++k) {  // a second of rows, then a frame
    for (int j = 0; j < 10; ++j) {
      RowLine(rows + k * 10 + j, columns, &line);
      h.ui.RollLine(main_panel, table_control, 1, &line);
    }
    settle();
    follow.ms.push_back(draw());
  }
  follow.Print("following, the whole week");

  Frames zoom;
  const qtui::TimeWindow whole = trends->Shown();
  for (int k = 0; k < 60; ++k) {  // the wheel, down to seconds around the middle
    trends->Zoom(0.8, (whole.start + whole.end) / 2);
    zoom.ms.push_back(draw());
  }
  const double narrow = trends->Shown().end - trends->Shown().start;
  for (int k = 0; k < 60; ++k) {
    trends->Zoom(1.25, (whole.start + whole.end) / 2);
    zoom.ms.push_back(draw());
  }
  zoom.Print("zooming, a week to seconds & back");
  std::printf("  (narrowest window %.1f s)\n", narrow);

  Frames pan;
  trends->Zoom(1.0 / 7, (whole.start + whole.end) / 2);  // a day
  for (int k = 0; k < 60; ++k) {
    trends->Pan(-1800);
    pan.ms.push_back(draw());
  }
  pan.Print("panning a day's window");

  trends->Follow();
  Frames follow_zoomed;
  trends->Zoom(600.0 / (trends->Shown().end - trends->Shown().start), 0);  // the newest ten minutes
  for (int k = 0; k < 60; ++k) {
    for (int j = 0; j < 10; ++j) {
      RowLine(rows + 600 + k * 10 + j, columns, &line);
      h.ui.RollLine(main_panel, table_control, 1, &line);
    }
    settle();
    follow_zoomed.ms.push_back(draw());
  }
  follow_zoomed.Print("following, the newest 10 minutes");

  // The data table: the whole run by scrolling, drawn a screenful at a time.
  auto* table = dynamic_cast<qtui::RunLinesView*>(renderer.ControlWidget(main_panel, table_control));
  if (!table) {
    std::fprintf(stderr, "trend bench: no data table view\n");
    return 1;
  }
  const auto* model = table->findChild<const QAbstractItemModel*>();
  std::printf("data table: %d rows reachable, %zu in the run\n", model ? model->rowCount() : -1,
              view.feed().store().size());
  QImage shot(table->size(), QImage::Format_ARGB32_Premultiplied);
  Frames scroll;
  QScrollBar* bar = table->verticalScrollBar();
  for (int k = 0; k <= 60; ++k) {
    const auto t0 = Clock::now();
    bar->setValue(static_cast<int>(static_cast<long long>(bar->maximum()) * k / 60));
    QPainter p(&shot);
    table->render(&p);
    p.end();
    scroll.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  scroll.Print("data table, start to end");
  return 0;
}
