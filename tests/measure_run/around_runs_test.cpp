// What the operator meets around a run: the notebook and its file, the plot window and
// its charts, the saving lamp and the windows left when the program ends.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/signal_list.h"
#include "measure/log_files.h"
#include "measure/notebook.h"
#include "measure/session_init.h"
#include "measure/session_close.h"
#include "resources/quenda_uir.h"
#include "tests/measure_run/run_fixture.h"
#include "tests/support/quiet_listener.h"

namespace {

namespace fs = std::filesystem;
using run_test::Bytes;
class Around : public run_test::RunSession {};

/// The notebook's lines as the operator leaves them: the stamp the program added and a
/// note typed after it.
std::string TypeNote(ui::Ui& ui, const state::State& state, const std::string& note) {
  std::string text;
  ui.GetString(state.panels.panelNote, res::note::kText, &text);
  text += "\n" + note;
  EXPECT_EQ(ui.UserSetValue(state.panels.panelNote, res::note::kText, text), 0);
  return text + "\n";
}

/// Starts a run limited to `seconds` and returns once its worker has left; the close it
/// posted has not run yet.
void RunUntilItEnds(ui::Ui& ui, state::State& state, int seconds) {
  state.as_param.duration_limited = 1;
  state.as_param.dur_sec = seconds;
  ASSERT_EQ(measure::StartMeasure(ui, state), 0);
  int result = 0;
  ASSERT_EQ(ui.WaitForFunction(state.functionID, &result), 0);
  ASSERT_EQ(result, 1);
}

fs::path NotebookFile(const fs::path& dir) { return dir / "run_not.txt"; }

struct NotebookNameCase {
  const char* what;
  const char* log;
  const char* notebook;
};

void PrintTo(const NotebookNameCase& c, std::ostream* os) { *os << c.log; }

class NotebookName : public ::testing::TestWithParam<NotebookNameCase> {};

TEST_P(NotebookName, IsTheLogFilesOwnNameInItsFolder) {
  EXPECT_EQ(measure::NotebookFileName(GetParam().log), GetParam().notebook);
}

INSTANTIATE_TEST_SUITE_P(
    Logs, NotebookName,
    ::testing::Values(NotebookNameCase{"plain", "C:\\data\\run.txt", "C:\\data\\run_not.txt"},
                      NotebookNameCase{"dot_in_folder", "/data/run.2/x.txt", "/data/run.2/x_not.txt"},
                      NotebookNameCase{"dot_in_windows_folder", "C:\\a.b\\c.txt", "C:\\a.b\\c_not.txt"},
                      NotebookNameCase{"two_dots_in_name", "/data/run/x.tar.txt", "/data/run/x_not.txt"},
                      NotebookNameCase{"no_extension", "/data/run.2/log", "/data/run.2/log_not.txt"},
                      NotebookNameCase{"bare_name", "run.txt", "run_not.txt"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Around, ANoteTypedDuringATimedRunIsInTheNotebookFile) {
  state.as_param.duration_limited = 1;
  state.as_param.dur_sec = 3;
  Init();
  ASSERT_EQ(measure::StartMeasure(ui, state), 0);
  measure::cbNotebook(ui, state);
  const std::string shown = TypeNote(ui, state, "load switched at 10:02");
  ui.WaitForFunction(state.functionID, nullptr);
  ui.ProcessSystemEvents();  // the close the run posted
  ASSERT_EQ(state.VAROX_open.load(), 0);
  EXPECT_EQ(Bytes(NotebookFile(dir)), shown);
}

// Typed letters go into the notes, not to the OK button.
TEST_F(Around, OpeningTheNotebookGivesItsTextBoxTheKeyboard) {
  const int note = state.panels.panelNote;
  int active = -1;
  ASSERT_EQ(ui.GetActiveCtrl(note, &active), 0);
  EXPECT_EQ(active, 0);
  measure::cbNotebook(ui, state);
  ASSERT_EQ(ui.GetActiveCtrl(note, &active), 0);
  EXPECT_EQ(active, res::note::kText);
  const auto asked = ui.ViewPanel(note)->focus_asked;
  measure::cbNotebook(ui, state);  // opened once more: asked again
  EXPECT_GT(ui.ViewPanel(note)->focus_asked, asked);
}

TEST_F(Around, OpeningTheNotebookAfterATimedRunKeepsItsFile) {
  Init();
  measure::cbNotebook(ui, state);
  const std::string shown = TypeNote(ui, state, "first note");
  RunUntilItEnds(ui, state, 2);
  ui.ProcessSystemEvents();
  ASSERT_EQ(Bytes(NotebookFile(dir)), shown);
  measure::cbNotebook(ui, state);  // opened again, with no session
  EXPECT_EQ(Bytes(NotebookFile(dir)), shown);
}

TEST_F(Around, ThePlotWindowStaysWhenATimedRunEnds) {
  state.config.signals.items[0].text += std::string(config::kMarkPrefix) + "1";
  Init();
  RunUntilItEnds(ui, state, 2);
  ASSERT_TRUE(ui.ViewPanel(state.panels.panelGraph)->visible);
  ui.ProcessSystemEvents();
  EXPECT_TRUE(ui.ViewPanel(state.panels.panelGraph)->visible);
}

TEST_F(Around, ANewSessionStartsWithEmptyCharts) {
  state.config.signals.items[0].text += std::string(config::kMarkPrefix) + "2";
  const int graph = state.panels.panelGraph;
  ui.PlotStrip(graph, res::graph::Chart(5), {1.0, 2.0});  // an earlier session's curve
  ui.SetAttr(graph, res::graph::Chart(5), ui::Attr::Label, std::string("Pact1,W  "));
  Init();
  for (int plot = 1; plot <= 6; ++plot) {
    const ui::ControlView chart = *ui.ViewControl(graph, res::graph::Chart(plot));
    for (const std::vector<double>& trace : chart.traces) EXPECT_TRUE(trace.empty()) << plot;
    EXPECT_NE(chart.label, "Pact1,W  ") << plot;
  }
}

TEST_F(Around, TheNotebookWindowClosesAsItsOkDoes) {
  measure::cbNotebook(ui, state);
  ASSERT_TRUE(ui.ViewPanel(state.panels.panelNote)->visible);
  EXPECT_EQ(ui.UserClosePanel(state.panels.panelNote), 0);
  EXPECT_FALSE(ui.ViewPanel(state.panels.panelNote)->visible);
}

TEST_F(Around, TheSavingLampIsOnForAFileChosenAtTheConnect) {
  state.as_param.data_file = 0;
  op.ExpectFile(measure::kLogChooserTitle, 2, (dir / "chosen.txt").string());
  measure::cbInitVARO(ui, state);
  ASSERT_EQ(state.VAROX_open.load(), 1);
  int lamp = -1, page_switch = -1;
  ui.GetInt(state.panels.panelHandle, res::main_panel::kSavingLed, &lamp);
  ui.GetInt(state.panels.panelParam, res::param::kSaving, &page_switch);
  EXPECT_EQ(lamp, 1);
  EXPECT_EQ(page_switch, 1) << "a later confirmation keeps logging on";
  EXPECT_EQ(Bytes(dir / "chosen_0.txt"), "Date;Time;Utrms1;Itrms1\n");
}

/// Every value the main panel's "Saving" lamp takes, in order.
class LampWatch : public test_support::QuietListener {
 public:
  LampWatch(ui::Ui& ui, int main) : ui_(ui), main_(main) {}
  void ControlChanged(int panel, int control) override {
    if (panel != main_ || control != res::main_panel::kSavingLed) return;
    int v = -1;
    ui_.GetInt(panel, control, &v);
    seen.push_back(v);
  }
  std::vector<int> seen;

 private:
  ui::Ui& ui_;
  int main_;
};

// The disk fills up during the run: the operator is told once, and the lamp no longer
// says the run is being saved; once the run is over it says the next one will be.
TEST_F(Around, TheSavingLampGoesOutWhenTheLogCannotBeWrittenDuringTheRun) {
  const int page = state.panels.panelParam, main = state.panels.panelHandle;
  ui.SetValue(page, res::param::kSaving, 1);  // saving switched on, as on the logging page
  ui.CallCtrlCallback(page, res::param::kSaving, ui::Event::ValueChanged, 0, 0);
  Init();
  int lamp = -1;
  ui.GetInt(main, res::main_panel::kSavingLed, &lamp);
  ASSERT_EQ(lamp, 1);
  const run_test::FileSizeLimit limit(fs::file_size(File(0)) + 4);
  ASSERT_TRUE(limit.ok);
  op.ExpectMessage("Error", "Unable to write the log file\n" + File(0).string());
  RunUntilItEnds(ui, state, 3);
  ui.GetInt(main, res::main_panel::kSavingLed, &lamp);
  EXPECT_EQ(lamp, 1) << "the worker itself touched the lamp";
  LampWatch watch(ui, main);
  ui.SetListener(&watch);
  ui.ProcessSystemEvents();  // what the worker posted for the UI thread, and its close
  ui.SetListener(nullptr);
  EXPECT_EQ(op.Pending(), 0u);
  EXPECT_EQ(watch.seen, (std::vector<int>{0, 1})) << "out for the run, on for the next";
  EXPECT_EQ(state.as_param.data_file, 1) << "the next file of the run is tried again";
}

class AroundExit : public Around, public ::testing::WithParamInterface<run_test::Exit> {};

TEST_P(AroundExit, EndingTheProgramClosesEveryWindow) {
  state.config.signals.items[0].text += std::string(config::kMarkPrefix) + "1";
  Init();
  ASSERT_EQ(measure::StartMeasure(ui, state), 0);
  measure::cbNotebook(ui, state);
  ASSERT_TRUE(run_test::WaitForRows(ui, state, 2));
  ASSERT_TRUE(ui.ViewPanel(state.panels.panelGraph)->visible);
  run_test::ExitDuringRun(ui, state, GetParam());
  for (int panel : ui.Panels()) EXPECT_FALSE(ui.ViewPanel(panel)->visible) << ui.ViewPanel(panel)->name;
  EXPECT_TRUE(ui.PopupStack().empty());
}

INSTANTIATE_TEST_SUITE_P(Exits, AroundExit,
                         ::testing::Values(run_test::Exit::CloseWindow, run_test::Exit::Quit),
                         run_test::ExitName);

}  // namespace
