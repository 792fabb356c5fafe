// The power-quality docks on the offscreen platform, over small runs made by hand: the
// harmonic bars with their limit states, the compliance verdict as the class changes,
// the phasors or the values to pick, and the live rows followed.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolBar>

#include <memory>

#include "app/startup.h"
#include "base/clock.h"
#include "resources/quenda_uir.h"
#include "shell/qt/dialog_operator.h"
#include "shell/qt/log_review.h"
#include "shell/qt/operator_view.h"
#include "shell/qt/quality_docks.h"
#include "shell/qt/renderer.h"
#include "shell/qt/run_feed.h"
#include "shell/qt/run_table.h"
#include "shell/qt/trend_view.h"
#include "shell/ui/ui.h"
#include "state/state.h"
#include "tools/quenda/operator_config.h"

namespace qtui {
namespace {

/// A CE run on channel 1: order 3 at 2.0 A, then 3.5 A (above 150 % of 2.30 A).
std::shared_ptr<analysis::LogData> CeRun() {
  auto log = std::make_shared<analysis::LogData>();
  // The order of the names is the order of the values in each row below: column k holds the
  // readings of names[k].
  log->names = {"Ithd1", "Iharm1-1", "Iharm1-2", "Iharm1-3", "Iharm1-4", "Iharm1-5"};
  const double rows[2][6] = {{40.0, 5.0, 0.5, 2.0, 0.1, 1.0}, {56.7, 5.0, 0.5, 3.5, 0.1, 1.0}};
  // The six columns must exist before the loop, which appends each row's values by column index.
  log->columns.assign(6, {});
  for (int r = 0; r < 2; ++r) {
    log->times.push_back(100.0 + r);
    for (int k = 0; k < 6; ++k) log->columns[k].push_back(static_cast<float>(rows[r][k]));
  }
  return log;
}

TEST(HarmonicsDock, BarsOfTheNewestReadingColouredAgainstTheLimits) {
  QualityData data;
  HarmonicsView view(data);
  // The view was made before the run came, so it has to take the bars from QualityData's change
  // and not from its own construction.
  data.ShowLog(CeRun());
  EXPECT_EQ(view.series_choice()->currentText(), "Iharm1");
  EXPECT_EQ(view.orders(), (std::vector<int>{2, 3, 4, 5}));
  // 0.5 A of 1.08, 3.5 A of 2.30 (above 150 %), 0.1 of 0.43, 1.0 of 1.14.
  EXPECT_EQ(view.states(), (std::vector<int>{0, 2, 0, 0}));
  // The text gives the stored Ithd1 value of the newest row, 56.70. Worked out from that row's
  // orders it would be about 73.5 % (3.68 A over 5.0 A), so the expectation tells a value read
  // from the log from one computed here.
  EXPECT_TRUE(view.thd_text().startsWith("THD 56.70 %")) << view.thd_text().toStdString();
  view.percent()->setChecked(true);
  EXPECT_EQ(view.orders(), (std::vector<int>{1, 2, 3, 4, 5})) << "order 1 is the 100 %";
}

TEST(ComplianceDock, VerdictFollowsTheClass) {
  QualityData data;
  ComplianceView view(data);
  data.ShowLog(CeRun());
  // Order 3 averages (2.0 + 3.5) / 2 = 2.75 A, above the 2.30 A of class A, and its 3.5 A reading
  // is above 150 % of that, 3.45 A. Under class B the same two figures stay below 3.45 A and 5.175
  // A, so only the class changes the verdict.
  EXPECT_EQ(view.verdict(), "Channel 1, class A: above the limits at order 3");
  view.class_choice()->setCurrentIndex(1);  // B: 3.45 A on average, 5.175 A a reading
  EXPECT_EQ(view.verdict(), "Channel 1, class B: within the limits");
  // The choice made in the view has to end up in the shared data, not just in the combo box.
  EXPECT_EQ(data.precheck().cls, analysis::HarmonicClass::B);
}

TEST(PhasorDock, SaysWhichValuesToPick) {
  QualityData data;
  PhasorView view(data);
  auto log = std::make_shared<analysis::LogData>();
  // The run has Utrms1 and UP1 but neither Itrms1 nor IP1, so the refusal must name that pair.
  log->names = {"Utrms1", "UP1"};
  log->columns = {{230.0f}, {0.0f}};
  log->times = {0};
  data.ShowLog(log);
  EXPECT_FALSE(view.review().possible);
  EXPECT_NE(view.review().why_not.find("Itrms1 with IP1"), std::string::npos);
}

TEST(QualityData, FollowsTheLiveRowsUntilAFinishedRunIsShown) {
  QualityData data;
  HarmonicsView view(data);
  data.Restart({"Iharm1-1", "Iharm1-3"});
  // Two names were announced, so a row with one value is incomplete and must be left out whole:
  // one row remains, not two.
  data.Add({TableRow{1.0, {5.0, 2.5}}, TableRow{2.0, {5.0}}});  // the second row is short
  data.Flush();
  EXPECT_EQ(data.log().rows(), 1u);
  // Order 1 is logged too but gets no bar in amperes, which leaves order 3 alone.
  EXPECT_EQ(view.orders(), std::vector<int>{3});
  data.ShowLog(CeRun());
  data.Add({TableRow{3.0, {5.0, 2.5}}});
  EXPECT_TRUE(data.reviewing());
  EXPECT_EQ(data.log().rows(), 2u) << "the finished run is shown, not the live one";
  // A null log ends the review and brings back the live run: the full row at 1.0 and the one at
  // 3.0 that arrived while the finished run was shown.
  data.ShowLog(nullptr);
  EXPECT_EQ(data.log().rows(), 2u) << "the live rows went on meanwhile";
}

/// "Open a log file" and "Report..." on a window of their own.
class ReviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    docks = std::make_unique<QualityDocks>(feed, &window);
    docks->review().SetQuiet(true);
  }
  // Returns the full path of the new file. The QFile closes when it goes out of scope, so the
  // bytes are written out before a caller opens the path.
  QString Put(const char* name, const std::string& bytes) {
    const QString p = dir.filePath(QLatin1String(name));
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return p;
  }
  // The order of these members matters: each one takes references to members above it, and they
  // are destroyed in reverse, so the docks go before the window and the feed they were given.
  QTemporaryDir dir;
  base::FakeClock clock;
  DialogOperator op;
  ui::Ui model{clock, op};
  Renderer renderer{model, RendererOptions{0}};
  RunFeed feed{renderer, "none", 1};  // a table that never comes: the review alone fills the docks
  QMainWindow window;
  std::unique_ptr<QualityDocks> docks;
};

// One reading with order 3 at 2.5 A: above the 2.30 A of class A on average, but below the 3.45 A
// allowed for a single reading. The fields are split by semicolons and the numbers have a decimal
// comma.
constexpr const char* kCeLog =
    "Date;Time;P1;Iharm1-1;Iharm1-3\n"
    "05-01-2027;10:00:00;1,000000e+03;5,000000e+00;2,500000e+00\n";

TEST_F(ReviewTest, OpensALogWithItsContinuationIntoTheDocks) {
  const QString first = Put("run_0.txt", kCeLog);
  // Only run_0.txt is opened below; the review has to bring in this file by itself. Without its
  // 2.0 A the average would stay at 2.5 A and the verdict would be "above the limits".
  Put("run_1.txt", std::string("Date;Time;P1;Iharm1-1;Iharm1-3\n") +
                       "05-01-2027;10:00:01;1,000000e+03;5,000000e+00;2,000000e+00\n");
  LogReview& r = docks->review();
  ASSERT_TRUE(r.Open(first));
  ASSERT_TRUE(r.Finish()) << r.why();
  EXPECT_EQ(docks->data().log().rows(), 2u);
  EXPECT_TRUE(docks->data().reviewing());
  EXPECT_FALSE(docks->harmonics_dock()->isHidden()) << "the views come up for a finished run";
  EXPECT_EQ(docks->compliance()->verdict(), "Channel 1, class A: within the limits");  // 2.25 A on average
  const QString report = dir.filePath(QStringLiteral("r.json"));
  ASSERT_TRUE(r.Report(report)) << r.why();
  QFile f(report);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("\"verdict\": \"pass\""));
}

TEST_F(ReviewTest, RefusesAFileThatIsNoLogAndKeepsWhatIsShown) {
  LogReview& r = docks->review();
  ASSERT_TRUE(r.Open(Put("run_0.txt", kCeLog)));
  ASSERT_TRUE(r.Finish());
  // Open succeeds even for this file: the contents are judged later, so the refusal and its reason
  // come from Finish.
  ASSERT_TRUE(r.Open(Put("notes.txt", "just some words\nand more\n")));
  EXPECT_FALSE(r.Finish());
  EXPECT_NE(r.why().find("notes.txt is no log file"), std::string::npos) << r.why();
  EXPECT_EQ(docks->data().log().rows(), 1u) << "the run shown before stays";
  // The report's format goes by the ending of the file name, and .txt is none of those offered.
  EXPECT_FALSE(r.Report(dir.filePath(QStringLiteral("r.txt"))));
  EXPECT_NE(r.why().find(".json, .html or .pdf"), std::string::npos) << r.why();
}

/// The program itself, its operator's view on its main window: the review is reached
/// from its own menu bar and toolbar.
class ProgramReviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(app::StartQuenda(model, *state), 0);
    // The view is made with the fixture, before the program has started; the flush brings the
    // start-up's panels to the widgets, and only then are the docks looked for.
    renderer.Flush();
    ASSERT_NE(view.quality(), nullptr);
    view.quality()->review().SetQuiet(true);
  }
  // Finds the item by its exact text in the program's own configuration menu; null when the menu
  // or the item is missing.
  QAction* OpenItem() const {
    QAction* config = renderer.MenuAction(state->panels.menuHandle, res::menu::kConfigMenu);
    if (!config || !config->menu()) return nullptr;
    for (QAction* a : config->menu()->actions())
      if (a->text() == QLatin1String("Open a log file...")) return a;
    return nullptr;
  }
  /// Chooses `path` in the chooser the menu item opens; false when none opened.
  bool OpenFromMenu(const QString& path) {
    QAction* item = OpenItem();
    // The ASSERT macros return void and cannot be used in a function returning bool, so the
    // failure is recorded and false returned through the comma.
    if (!item) return (ADD_FAILURE() << "no menu item", false);
    // The chooser must open without a nested event loop: otherwise trigger() would not return and
    // the lines below could not answer it.
    item->trigger();
    auto* chooser = renderer.MainWindow()->findChild<QFileDialog*>(QStringLiteral("openLogDialog"));
    if (!chooser || !chooser->isVisible()) return (ADD_FAILURE() << "no chooser", false);
    chooser->selectFile(path);
    // QFileDialog::accept is protected, but public in QDialog; being virtual, the call through the
    // base still runs the file dialog's own version.
    static_cast<QDialog*>(chooser)->accept();  // as its Open button does
    return view.quality()->review().Finish();
  }
  QTemporaryDir dir;
  base::FakeClock clock;
  DialogOperator op;
  ui::Ui model{clock, op};
  std::unique_ptr<state::State> state = std::make_unique<state::State>();
  Renderer renderer{model, RendererOptions{0}};
  // Declared last so that it is destroyed before the renderer it was given.
  OperatorView view{renderer, quenda_desktop::OperatorConfig()};
};

TEST_F(ProgramReviewTest, TheProgramsOwnMenuItemOpensTheChooserAndTheLogFillsTheDocks) {
  const QString log = dir.filePath(QStringLiteral("run_0.txt"));
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(kCeLog);
  // Unlike the file in Put, this one stays in scope, so it needs closing by hand for its contents
  // to be there when the log is read.
  f.close();
  LogReview& r = view.quality()->review();
  auto* bar = renderer.MainWindow()->findChild<QToolBar*>(QStringLiteral("toolbar"));
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->actions().contains(r.open_action())) << "on the program's toolbar";
  EXPECT_TRUE(bar->actions().contains(r.report_action()));
  EXPECT_EQ(renderer.MainWindow()->findChildren<QToolBar*>().size(), 1) << "no toolbar of its own";
  ASSERT_TRUE(OpenFromMenu(log)) << r.why();
  EXPECT_EQ(view.quality()->data().log().rows(), 1u);
  EXPECT_FALSE(view.quality()->harmonics_dock()->isHidden());
  // Order 3 at 2.5 A against 2.30 A.
  EXPECT_EQ(view.quality()->compliance()->verdict().toStdString().rfind("Channel 1, class A: above the limits", 0), 0u)
      << view.quality()->compliance()->verdict().toStdString();
}

TEST_F(ProgramReviewTest, AnOpenedLogFillsTheTrendsAndTheTableUntilANewRunStarts) {
  constexpr int kRows = 300;  // from 10:00:00, a row a second; P1 = 1000 + row
  std::string text = "Date;Time;P1;Iharm1-1;Iharm1-3\n";
  for (int i = 0; i < kRows; ++i) {
    char line[96];
    // Row 150 becomes 10:02:30 with "1150,000000e+00", a mantissa above 10 that must still read as
    // 1150. A line takes 62 characters, well within the buffer.
    std::snprintf(line, sizeof line, "05-01-2027;10:%02d:%02d;%d,000000e+00;5,000000e+00;1,000000e+00\n", i / 60,
                  i % 60, 1000 + i);
    text += line;
  }
  const QString log = dir.filePath(QStringLiteral("long_0.txt"));
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text.data(), static_cast<qint64>(text.size()));
  f.close();
  ASSERT_TRUE(OpenFromMenu(log)) << view.quality()->review().why();
  const RunFeed& feed = view.feed();
  EXPECT_TRUE(feed.reviewing());
  EXPECT_TRUE(view.ended()) << "shown as a run that has ended";
  const TrendStore& store = feed.store();
  ASSERT_EQ(store.size(), static_cast<std::size_t>(kRows));
  auto* table = dynamic_cast<RunLinesView*>(
      renderer.ControlWidget(model.PanelByName("panelHandle"), res::main_panel::kDataTable));
  ASSERT_NE(table, nullptr);
  auto* lines = dynamic_cast<RunLines*>(table->findChild<QAbstractItemModel*>());
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->rowCount(), kRows);
  // Each field is padded with blanks to 15 characters, in the heading as in the rows.
  EXPECT_EQ(lines->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(),
            "Date           Time           P1             Iharm1-1       Iharm1-3       ");
  struct Seen {
    int row;
    const char* line;
  };
  // The first, a middle and the last row. The table writes the numbers anew, with a decimal point
  // and one digit before it: 1150 shows as 1.150000e+03.
  for (const Seen& s : {Seen{0, "05-01-2027     10:00:00       1.000000e+03   5.000000e+00   1.000000e+00   "},
                        Seen{150, "05-01-2027     10:02:30       1.150000e+03   5.000000e+00   1.000000e+00   "},
                        Seen{kRows - 1, "05-01-2027     10:04:59       1.299000e+03   5.000000e+00   1.000000e+00   "}}) {
    SCOPED_TRACE(s.row);
    EXPECT_EQ(store.value(0, static_cast<std::size_t>(s.row)), 1000.0 + s.row);
    EXPECT_EQ(store.time(static_cast<std::size_t>(s.row)) - store.time(0), s.row);
    EXPECT_EQ(lines->data(lines->index(s.row, 0), Qt::DisplayRole).toString().toStdString(), s.line);
  }
  // The trends draw from that store: the whole run is the span they show.
  const TimeWindow shown = view.trends()->Shown();
  // 300 rows a second apart span 299 seconds from first to last.
  EXPECT_EQ(shown.end - shown.start, kRows - 1);
  EXPECT_EQ(view.trends()->ShownPlots().size(), 3u) << "the program's charts name none of its values: one each";

  // Rows of a run underway wait; a new run in the table ends the review everywhere.
  const int panel = model.PanelByName("panelHandle");
  model.AppendLine(panel, res::main_panel::kDataTable, "05-01-2027     11:00:00       1.0e+00");
  renderer.Flush();
  EXPECT_TRUE(feed.reviewing());
  EXPECT_EQ(lines->rowCount(), kRows);
  // Resetting the table with a new heading is what counts as a new run; the appended line above
  // was not enough.
  model.ResetTextBox(panel, res::main_panel::kDataTable, "Date           Time           U1");
  model.AppendLine(panel, res::main_panel::kDataTable, "05-01-2027     11:00:01       2.0e+00");
  renderer.Flush();
  EXPECT_FALSE(feed.reviewing());
  EXPECT_FALSE(view.quality()->data().reviewing());
  ASSERT_EQ(store.size(), 1u);
  // The store holds the row that followed the new heading, 2.0, and not the 1.0 that came in
  // during the review.
  EXPECT_EQ(store.value(0, 0), 2.0);
  EXPECT_EQ(lines->rowCount(), 1);
}

}  // namespace
}  // namespace qtui
