// The operator's view on the offscreen platform: the rows of a run table read back, the
// readout, trends and status bar that follow them, docks and windows kept between runs,
// and canvases that stretch with their windows. A small panel set of its own stands for
// the program's: a run table, two strip charts and a page of run limits.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <cmath>

#include "base/clock.h"
#include "shell/qt/dialog_operator.h"
#include "shell/qt/operator_view.h"
#include "shell/qt/panel_canvas.h"
#include "shell/qt/readout.h"
#include "shell/qt/renderer.h"
#include "shell/qt/run_feed.h"
#include "shell/qt/run_table.h"
#include "shell/qt/trend_view.h"
#include "shell/ui/ui.h"
#include "tests/shell_qt/window_fit.h"

namespace qtui {
namespace {

// ---- reading the run table ------------------------------------------------------------------

TEST(RunTable, HeaderAndRowsAreReadAndEverythingElseIsNot) {
  EXPECT_EQ(HeaderNames("Date           Time           Utrms1         P1"),
            (std::vector<std::string>{"Utrms1", "P1"}));
  EXPECT_FALSE(HeaderNames("01-01-2026     10:00:00       2.3e+02"));
  struct Case {
    const char* line;
    bool row;
    double time, first;
  };
  const double day = 20454.0 * 86400;  // 1 January 2026
  const Case cases[] = {
      {"01-01-2026     10:00:05       2.294235e+02   5.153014e+00", true, day + 36005, 229.4235},
      {"31-12-2025     23:59:59       -1.000000e-03  0.000000e+00", true, day - 1, -0.001},
      {"01-01-2026     10:00:05       2.294235e+02", false, 0, 0},                   // a column short
      {"Waveforms received. Date 01-01-2026, Time 10:00:05", false, 0, 0},          // a notice
      {"Maximum number of 10000 lines reached!", false, 0, 0},
      {"32-01-2026     10:00:05       1.0e+00        2.0e+00", false, 0, 0},          // no such day
      {"01-01-2026     10:00:05       1.0e+00        x", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto row = ParseRow(c.line, 2);
    ASSERT_EQ(row.has_value(), c.row);
    if (!row) continue;
    EXPECT_DOUBLE_EQ(row->time, c.time);
    EXPECT_DOUBLE_EQ(row->values[0], c.first);
  }
  EXPECT_EQ(ClockSeconds("1/1/2026", "10:0:5"), day + 36005);
  EXPECT_FALSE(ClockSeconds("1/13/2026", "10:00:00"));
  EXPECT_FALSE(ClockSeconds("1/1/2026", "24:00:00"));
  EXPECT_EQ(SpanText(3 * 3600 + 62.9), "03:01:02");
  EXPECT_EQ(SpanText(125 * 3600), "125:00:00");
}

TEST(RunTable, PlotTitlesNameTheirCurvesColumnsAndUnits) {
  const std::vector<std::string> columns = {"Utrms1", "P1", "Utrms1"};
  const auto curves = CurvesOfTitle("Utrms1,V  P1,W  Utrms1,V  Q9,var  ", columns);
  ASSERT_EQ(curves.size(), 4u);
  EXPECT_EQ(curves[0].name, "Utrms1");
  EXPECT_EQ(curves[0].unit, "V");
  EXPECT_EQ(curves[0].column, 0);
  EXPECT_EQ(curves[1].column, 1);
  EXPECT_EQ(curves[2].column, 2);   // the same name again is the next such column
  EXPECT_EQ(curves[3].column, -1);  // not in the table
  EXPECT_EQ(curves[3].unit, "var");
  EXPECT_TRUE(CurvesOfTitle("", columns).empty());
}

// A time axis has round steps, labels as fine as the step and all different, each with
// room of its own, however short the span or small the plot.
TEST(TrendAxis, TicksAreRoundDistinctAndHaveRoomAtEverySpan) {
  struct Case {
    const char* name;
    double start, span, width;
    bool elapsed;
    double step;
    QString first;
  };
  const auto chars = [](const QString& s) { return static_cast<int>(s.size()) * 7; };
  const Case cases[] = {
      {"a day's clock over ten minutes", 86'100, 600, 900, false, 60, QStringLiteral("23:55:00")},
      {"three seconds in a small dock", 86'245.2, 3, 300, false, 1, QStringLiteral("23:57:26")},
      {"three seconds in a wide plot", 86'245.2, 3, 1600, false, 0.2, QStringLiteral("23:57:25.2")},
      {"a fifth of a second", 10.05, 0.2, 900, true, 0.05, QStringLiteral("00:00:07.05")},
      {"a few milliseconds", 3.0001, 0.004, 600, true, 0.001, QStringLiteral("00:00:00.001")},
      {"before the first row", -2, 4, 600, true, 1, QStringLiteral("-00:00:05")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TimeTicks t = TimeAxis(c.start, c.start + c.span, c.width, c.elapsed, c.elapsed ? 3 : 0, chars);
    EXPECT_DOUBLE_EQ(t.step, c.step);
    ASSERT_FALSE(t.at.empty());
    EXPECT_EQ(t.text.front(), c.first);
    int room = 0;
    for (std::size_t i = 0; i < t.at.size(); ++i) {
      EXPECT_GE(t.at[i], c.start - 1e-9);
      EXPECT_LE(t.at[i], c.start + c.span + 1e-9);
      if (i) {
        EXPECT_NE(t.text[i], t.text[i - 1]);
      }
      room += chars(t.text[i]) + 8;
    }
    EXPECT_LE(room, c.width);
  }
}

// ---- canvases ---------------------------------------------------------------------------------

TEST(Canvas, ChangeGoesToWhatGrowsAndTheRestMovesWithIt) {
  // Two lists side by side over a row of buttons, on a 400 x 300 panel.
  const std::vector<std::pair<int, int>> x = {{10, 190}, {210, 390}}, y = {{20, 220}};
  const AxisStretch wide(x, 400, 560), tall(y, 300, 400);
  struct Case {
    const char* name;
    QRect design;
    ui::ControlKind kind;
    QRect placed;
  };
  const Case cases[] = {
      {"left list", {10, 20, 180, 200}, ui::ControlKind::ListBox, {10, 20, 260, 300}},
      {"right list", {210, 20, 180, 200}, ui::ControlKind::ListBox, {290, 20, 260, 300}},
      {"button under the right list", {300, 240, 80, 24}, ui::ControlKind::Button, {438, 340, 80, 24}},
      {"frame round it all", {5, 10, 390, 280}, ui::ControlKind::Picture, {5, 10, 550, 380}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlaceRect(c.design, GivesOf(c.kind, c.design), wide, tall), c.placed);
  }
  // Nothing changes at the panel's own size; a window may lose half of what grows.
  const AxisStretch same(x, 400, 400);
  EXPECT_EQ(same.Map(123), 123);
  EXPECT_EQ(AxisStretch::Least(y, 300, 0.5), 200);
}

// ---- the view on a run ------------------------------------------------------------------------

namespace runs {
constexpr int kRun = 1, kPlots = 2, kLimits = 3;
constexpr int kTable = 1, kChartA = 1, kChartB = 2, kList = 2, kLamp = 3;
constexpr int kDurationOn = 1, kDuration = 2, kDateOn = 3, kStartDate = 4, kStartTime = 5,
              kStopDate = 6, kStopTime = 7;

ui::ControlDef Def(int id, ui::ControlKind kind, QRect at, ui::Value v = 0) {
  ui::ControlDef d;
  d.id = id;
  d.kind = kind;
  d.top = at.top();
  d.left = at.left();
  d.width = at.width();
  d.height = at.height();
  d.value = std::move(v);
  return d;
}

ui::Resource Resource() {
  ui::PanelDef run{.id = kRun, .name = "panelRun", .title = "Run", .width = 620, .height = 300};
  run.controls = {Def(kTable, ui::ControlKind::TextBox, {320, 30, 290, 240}, std::string()),
                  Def(kList, ui::ControlKind::ListBox, {10, 30, 290, 240}),
                  Def(kLamp, ui::ControlKind::Led, {10, 280, 100, 16})};
  run.menu_bar = ui::MenuBarDef{1, {}};
  ui::PanelDef plots{.id = kPlots, .name = "panelPlots", .width = 400, .height = 300};
  for (int c : {kChartA, kChartB}) {
    auto d = Def(c, ui::ControlKind::StripChart, {10, 20 + (c - 1) * 140, 380, 120});
    d.callback = "cbChart";
    plots.controls.push_back(d);
  }
  ui::PanelDef limits{.id = kLimits, .name = "panelLimits"};
  limits.controls = {Def(kDurationOn, ui::ControlKind::BinarySwitch, {10, 10, 100, 20}),
                     Def(kDuration, ui::ControlKind::String, {10, 40, 100, 20}, std::string("00:00:10")),
                     Def(kDateOn, ui::ControlKind::BinarySwitch, {10, 70, 100, 20}),
                     Def(kStartDate, ui::ControlKind::String, {10, 100, 100, 20}, std::string()),
                     Def(kStartTime, ui::ControlKind::String, {10, 130, 100, 20}, std::string()),
                     Def(kStopDate, ui::ControlKind::String, {10, 160, 100, 20}, std::string()),
                     Def(kStopTime, ui::ControlKind::String, {10, 190, 100, 20}, std::string())};
  return ui::Resource{"run.uir", {run, plots, limits}};
}

OperatorViewConfig Config() {
  OperatorViewConfig c;
  c.main_panel = "panelRun";
  c.data_table = kTable;
  c.plot_panel = "panelPlots";
  c.charts = {kChartA, kChartB};
  c.limits = {"panelLimits", kDurationOn, kDuration, kDateOn, kStartDate, kStartTime, kStopDate, kStopTime};
  c.connection_lamp = kLamp;
  return c;
}
}  // namespace runs

class OperatorViewTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    settings_ = std::make_unique<QSettings>(dir_.filePath(QStringLiteral("quenda.ini")),
                                            QSettings::IniFormat);
    model_.RegisterResource(runs::Resource());
    model_.RegisterCallback("cbChart", [this](int, int control, ui::Event e, void*, int, int) {
      if (e == ui::Event::LeftClick) clicks_.push_back(control);
      return 0;
    });
    Start();
  }
  void TearDown() override { Stop(); }

  // A program run: the front end first, then the panels, as the desktop program starts.
  void Start() {
    RendererOptions o{0};
    o.settings = settings_.get();
    renderer_ = std::make_unique<Renderer>(model_, o);
    view_ = std::make_unique<OperatorView>(*renderer_, runs::Config());
    run_ = model_.LoadPanel(0, "run.uir", runs::kRun);
    plots_ = model_.LoadPanel(0, "run.uir", runs::kPlots);
    limits_ = model_.LoadPanel(0, "run.uir", runs::kLimits);
    model_.CreateToolbar(run_, model_.PanelMenuBar(run_));
    model_.DisplayPanel(run_);
    renderer_->Flush();
  }
  // Its end: the main panel goes, then the front end.
  void Stop() {
    for (int p : {run_, plots_, limits_}) model_.DiscardPanel(p);
    if (renderer_) renderer_->Flush();
    view_.reset();
    renderer_.reset();
  }

  // What the program does: the header at connect, then one row per reading, the table
  // rolling its oldest row out beyond 51.
  void Header(const std::string& names) {
    model_.ResetTextBox(run_, runs::kTable, "");
    model_.InsertLine(run_, runs::kTable, 0, "Date           Time           " + names);
  }
  void Row(int second, const std::string& values) {
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", 10 + second / 3600, second / 60 % 60, second % 60);
    std::string line = std::string("01-01-2026     ") + time + "       " + values;
    int lines = 0;
    model_.LineCount(run_, runs::kTable, &lines);
    if (lines > 51) model_.RollLine(run_, runs::kTable, 1, &line);
    else model_.AppendLine(run_, runs::kTable, std::move(line));
  }
  void Flush() {
    model_.ProcessSystemEvents();
    renderer_->Flush();
    QCoreApplication::processEvents();
  }

  QTemporaryDir dir_;
  std::unique_ptr<QSettings> settings_;
  base::FakeClock clock_;
  DialogOperator op_;
  ui::Ui model_{clock_, op_};
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<OperatorView> view_;
  int run_ = 0, plots_ = 0, limits_ = 0;
  std::vector<int> clicks_;
};

// A run whose session went (the analyzer unplugged, the link lost): the last values stay
// to be read, marked as such, and the status bar says the run has ended; the next run's
// rows are live again.
TEST_F(OperatorViewTest, AnEndedRunsLastValuesAreMarkedAsSuch) {
  model_.SetValue(run_, runs::kLamp, 1);
  Header("U1             P1");
  for (int i = 0; i < 4; ++i) Row(i, "2.300000e+02   1.000000e+03");
  Flush();
  ASSERT_TRUE(view_->readout()->isEnabled());
  EXPECT_FALSE(view_->status()->Text().contains(QStringLiteral("Run ended")));
  EXPECT_FALSE(view_->status()->Text().contains(QStringLiteral("- /s")));
  model_.SetValue(run_, runs::kLamp, 0);
  Flush();
  EXPECT_TRUE(view_->ended());
  EXPECT_FALSE(view_->readout()->isEnabled());
  EXPECT_EQ(view_->readout_dock()->windowTitle(), QStringLiteral("Readout (run ended)"));
  EXPECT_TRUE(view_->status()->Text().startsWith(QStringLiteral("Run ended | Readings 4 | - /s")))
      << view_->status()->Text().toStdString();
  model_.SetValue(run_, runs::kLamp, 1);  // connected again
  Header("U1             P1");
  Row(10, "2.310000e+02   1.000000e+03");
  Flush();
  EXPECT_FALSE(view_->ended());
  EXPECT_TRUE(view_->readout()->isEnabled());
  EXPECT_EQ(view_->readout_dock()->windowTitle(), QStringLiteral("Readout"));
}

// Two rows a second for a minute: the readout shows the newest row with the plots'
// units, the status bar counts them, and the duration limit gives the time left.
TEST_F(OperatorViewTest, ReadoutAndStatusFollowEveryRow) {
  model_.SetAttr(plots_, runs::kChartA, ui::Attr::Label, std::string("U1,V  P1,W  "));
  model_.SetValue(limits_, runs::kDurationOn, 1);
  model_.SetValue(limits_, runs::kDuration, std::string("00:02:00"));
  Header("U1             P1             I1");
  for (int i = 0; i < 120; ++i) {
    char values[80];
    std::snprintf(values, sizeof values, "%.6e   %.6e   %.6e", 230.0 + i, 1000.0 + i, 5.0);
    Row(i / 2, values);
    Flush();  // every row reaches the view, as a run's refreshes do
  }
  const auto tiles = view_->readout()->Tiles();
  ASSERT_EQ(tiles.size(), 3u);
  EXPECT_EQ(tiles[0].name, QStringLiteral("U1"));
  EXPECT_EQ(tiles[0].value, QStringLiteral("349"));
  EXPECT_EQ(tiles[0].unit, QStringLiteral("V"));
  EXPECT_EQ(tiles[1].value, QStringLiteral("1119"));
  EXPECT_EQ(tiles[1].unit, QStringLiteral("W"));
  EXPECT_EQ(tiles[2].unit, QString());  // no plot names its unit
  const RunCounts& c = view_->feed().counts();
  EXPECT_EQ(c.rows, 120);
  EXPECT_DOUBLE_EQ(c.rate, 2.0);
  EXPECT_DOUBLE_EQ(c.Elapsed(), 60.0);  // 59.5 s from the first row to the last, and its cycle
  EXPECT_EQ(view_->status()->Text(),
            QStringLiteral("Readings 120 | 2.00 /s | Elapsed 00:01:00 | Left 00:01:00"));
  EXPECT_EQ(view_->status()->progress()->value(), 500);
  // A stop date and time instead: the time left runs to them.
  model_.SetValue(limits_, runs::kDurationOn, 0);
  model_.SetValue(limits_, runs::kDateOn, 1);
  for (auto [control, text] : {std::pair{runs::kStartDate, "1/1/2026"}, {runs::kStartTime, "10:0:0"},
                               {runs::kStopDate, "1/1/2026"}, {runs::kStopTime, "10:4:0"}})
    model_.SetValue(limits_, control, std::string(text));
  Flush();
  EXPECT_TRUE(view_->status()->Text().endsWith(QStringLiteral("Left 00:03:01")));
  EXPECT_EQ(view_->status()->progress()->value(), 248);
  // Unlimited: neither the time left nor the bar.
  model_.SetValue(limits_, runs::kDateOn, 0);
  Flush();
  EXPECT_FALSE(view_->status()->Text().contains(QStringLiteral("Left")));
  EXPECT_TRUE(view_->status()->progress()->isHidden());
  // A new session's header starts the count afresh.
  Header("U1             P1             I1");
  Flush();
  EXPECT_EQ(view_->feed().counts().rows, 0);
}

// The trends keep every row, also those the table has rolled out, and their window
// follows the newest until the operator moves it.
TEST_F(OperatorViewTest, TrendsKeepTheWholeRunAndFollowUntilMoved) {
  model_.SetAttr(plots_, runs::kChartA, ui::Attr::Label, std::string("U1,V  "));
  model_.SetAttr(plots_, runs::kChartB, ui::Attr::Dimmed, 1);  // a plot without values
  Header("U1");
  for (int i = 0; i < 300; ++i) {
    Row(i, std::to_string(i) + ".0e+00");
    Flush();
  }
  TrendView* t = view_->trends();
  EXPECT_EQ(t->store().size(), 300u);
  EXPECT_EQ(t->ShownPlots().size(), 1u);
  TimeWindow w = t->Shown();
  EXPECT_DOUBLE_EQ(w.end - w.start, 299.0);  // the whole run
  t->Zoom(0.5, w.start);                     // while following: the newest stays at the right
  w = t->Shown();
  EXPECT_DOUBLE_EQ(w.end, t->store().time(t->store().size() - 1));
  EXPECT_NEAR(w.end - w.start, 149.5, 1e-9);
  t->Pan(-100);
  EXPECT_FALSE(t->window_state().follow);
  Row(300, "3.0e+02");
  Flush();
  EXPECT_DOUBLE_EQ(t->Shown().end, w.end - 100);  // the run goes on, the window stays
  auto* follow = t->findChild<QPushButton*>(QStringLiteral("follow"));
  ASSERT_NE(follow, nullptr);
  ASSERT_TRUE(follow->isEnabled());
  follow->click();
  EXPECT_DOUBLE_EQ(t->Shown().end, t->store().time(t->store().size() - 1));
  EXPECT_FALSE(follow->isEnabled());
  // Both exports write the plots: a picture and a drawing.
  const QString png = dir_.filePath(QStringLiteral("trends.png"));
  const QString svg = dir_.filePath(QStringLiteral("trends.svg"));
  ASSERT_TRUE(t->ExportPng(png));
  ASSERT_TRUE(t->ExportSvg(svg));
  EXPECT_FALSE(QImage(png).isNull());
  QFile drawing(svg);
  ASSERT_TRUE(drawing.open(QIODevice::ReadOnly));
  const QByteArray text = drawing.readAll();
  EXPECT_TRUE(text.contains("<svg"));
  EXPECT_TRUE(text.contains("U1"));
  // A click on a plot is its chart's click, run by the program's loop.
  QWidget* plot = t->ShownPlots().front();
  const QPointF at(plot->width() / 2.0, plot->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, plot->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, plot->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(plot, &press);
  QCoreApplication::sendEvent(plot, &release);
  EXPECT_TRUE(clicks_.empty());
  model_.ProcessSystemEvents();
  EXPECT_EQ(clicks_, std::vector<int>{runs::kChartA});
  // The same click on the strip chart itself.
  QWidget* strip = renderer_->ControlWidget(plots_, runs::kChartB);
  ASSERT_NE(strip, nullptr);
  QMouseEvent on_strip(QEvent::MouseButtonRelease, QPointF(5, 5), strip->mapToGlobal(QPointF(5, 5)),
                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  model_.SetAttr(plots_, runs::kChartB, ui::Attr::Dimmed, 0);
  Flush();
  QCoreApplication::sendEvent(strip, &on_strip);
  model_.ProcessSystemEvents();
  EXPECT_EQ(clicks_, (std::vector<int>{runs::kChartA, runs::kChartB}));
}

// The data table of a long run holds only what is on screen, yet every row is there:
// those the program's table has rolled out come back from the run's store exactly as it
// wrote them, at the start, in the middle and at the end, and the end follows new rows.
TEST_F(OperatorViewTest, DataTableReachesTheWholeRunByScrolling) {
  Header("U1             P1             ");
  std::vector<std::string> written;
  auto row = [&](int i) {
    char values[64];
    std::snprintf(values, sizeof values, "%-15.6e%-15.6e", i * 0.25 - 300, std::sqrt(i) * 1e3);
    Row(i, values);
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", 10 + i / 3600, i / 60 % 60, i % 60);
    written.push_back(std::string("01-01-2026     ") + time + "       " + values);
  };
  constexpr int kRows = 3000;
  for (int i = 0; i < kRows; ++i) {
    row(i);
    if (i % 50 == 49) Flush();
  }
  Flush();
  auto* table = dynamic_cast<RunLinesView*>(renderer_->ControlWidget(run_, runs::kTable));
  ASSERT_NE(table, nullptr);
  table->resize(600, 300);
  auto* lines = dynamic_cast<RunLines*>(table->findChild<QAbstractItemModel*>());
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->rowCount(), kRows);
  EXPECT_EQ(lines->Restored(), static_cast<std::size_t>(kRows - 51));
  EXPECT_EQ(lines->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(),
            "Date           Time           U1             P1             ");
  for (int i = 0; i < kRows; ++i) ASSERT_EQ(lines->Line(i + 1), written[static_cast<std::size_t>(i)]) << i;
  auto shown = [&](int row) { return lines->data(lines->index(row, 0), Qt::DisplayRole).toString().toStdString(); };
  // What the operator sees at each place: the first line shown is the one scrolled to.
  table->ScrollTo(0);
  EXPECT_EQ(table->FirstShown(), 0);
  EXPECT_EQ(shown(table->FirstShown()), written[0]);
  table->ScrollTo(kRows / 2);
  EXPECT_EQ(table->FirstShown(), kRows / 2);
  EXPECT_EQ(shown(table->FirstShown()), written[kRows / 2]);
  EXPECT_GT(table->LastShown(), kRows / 2 + 5);  // a screenful below it
  table->ScrollToEnd();
  EXPECT_EQ(table->LastShown(), kRows - 1);
  for (int i = kRows; i < kRows + 20; ++i) row(i);
  Flush();
  EXPECT_EQ(table->LastShown(), kRows + 19);  // at the end, the table follows the run
  EXPECT_EQ(shown(kRows + 19), written.back());
  table->ScrollTo(10);
  row(kRows + 20);
  Flush();
  EXPECT_EQ(table->FirstShown(), 10);  // scrolled back, it stays where it was put
  // A new run starts the table afresh.
  Header("U1             ");
  Row(0, "1.000000e+00   ");
  Flush();
  EXPECT_EQ(lines->rowCount(), 1);
  EXPECT_EQ(lines->Restored(), 0u);
}

// Docks start in the main window; where the operator leaves them, and the window's size,
// come back at the next start.
TEST_F(OperatorViewTest, DocksAndWindowSizeAreKeptBetweenRuns) {
  QMainWindow* main = renderer_->MainWindow();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(main->isVisible());
  for (QDockWidget* d : {view_->readout_dock(), view_->trend_dock()}) {
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->isFloating());
    EXPECT_EQ(main->dockWidgetArea(d),
              d == view_->readout_dock() ? Qt::RightDockWidgetArea : Qt::BottomDockWidgetArea);
  }
  main->resize(main->size() + QSize(40, 30));
  const QSize size = main->size();
  view_->trend_dock()->setFloating(true);
  view_->readout_dock()->hide();
  Flush();
  Stop();  // the program ends
  Start();
  main = renderer_->MainWindow();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->size(), size);
  EXPECT_TRUE(view_->trend_dock()->isFloating());
  EXPECT_TRUE(view_->readout_dock()->isHidden());
}

// A larger window gives its lists and tables the room; a smaller one than its panel needs
// scrolls instead of cutting anything off.
TEST_F(OperatorViewTest, CanvasStretchesWithItsWindowAndScrollsBelowItsLeast) {
  QMainWindow* main = renderer_->MainWindow();
  QWidget* canvas = renderer_->Canvas(run_);
  QWidget* table = renderer_->ControlWidget(run_, runs::kTable);
  QWidget* list = renderer_->ControlWidget(run_, runs::kList);
  ASSERT_TRUE(main && canvas && table && list);
  view_->readout_dock()->hide();
  view_->trend_dock()->hide();
  ResizeCanvas(main, canvas, QSize(620, 300));
  Flush();
  ASSERT_EQ(canvas->size(), QSize(620, 300));
  EXPECT_EQ(table->geometry(), QRect(320, 30, 290, 240));
  main->resize(main->size() + QSize(150, 100));
  Flush();
  EXPECT_EQ(canvas->size(), QSize(770, 400));
  EXPECT_EQ(list->geometry(), QRect(10, 30, 365, 340));
  EXPECT_EQ(table->geometry(), QRect(395, 30, 365, 340));
  auto* scroll = qobject_cast<QScrollArea*>(main->centralWidget());
  ASSERT_NE(scroll, nullptr);
  main->resize(main->size() - QSize(400, 400));
  Flush();
  EXPECT_EQ(canvas->minimumSize(), QSize(620, 180));  // half of what grows may go
  EXPECT_GE(canvas->width(), 620);
  EXPECT_GE(canvas->height(), 180);
  EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());
  EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
  EXPECT_GE(list->height(), 120);  // lower, still a list
}

}  // namespace
}  // namespace qtui
