// Choosing the log file from the configuration menu: the choice reaches the saving
// indicator, the logging page and the path the session logs to; a cancel turns saving
// off everywhere.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/startup.h"
#include "measure/log_files.h"
#include "measure/program_state.h"
#include "resources/quenda_uir.h"
#include "shell/ui/headless.h"
#include "tests/measure_run/run_fixture.h"

namespace {

namespace mp = res::main_panel;
namespace pm = res::param;

// Runs the menu command against a started program on a headless UI. A test queues the operator's
// answer in h.op first and then calls Choose(), which returns with the choice already applied, so
// the state and both panels can be read straight after it.
class SaveAs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(app::StartQuenda(ui, s), 0);
    ui.RemovePopup(s.panels.panelPar2);
    ui.SetPanelAttr(s.panels.panelHandle, ui::PanelAttr::Dimmed, 0);
    measure::ApplyProgramState(ui, s, 1);
  }
  void TearDown() override { EXPECT_TRUE(h.op.Clean()) << h.op.Report(); }
  int Int(int panel, int control) {
    // Starts at a value no test expects, so a read that leaves v untouched fails against 0 as well
    // as 1.
    int v = -1;
    ui.GetInt(panel, control, &v);
    return v;
  }
  std::string Text(int panel, int control) {
    std::string v;
    ui.GetString(panel, control, &v);
    return v;
  }
  int Choose() { return ui.UserMenu(s.panels.menuHandle, res::menu::kLogFile); }

  // Declared first and so destroyed last, after the UI and the state that hold paths into it.
  run_test::WorkDir dir{"quenda_save_as"};
  ui::Headless h;
  ui::Ui& ui = h.ui;
  state::State s;
};

TEST_F(SaveAs, AChosenFileIsTheOneTheSessionLogsTo) {
  const std::string path = (dir.path() / "night.txt").string();
  for (int answer : {2, 1}) {  // a new name, then the same file again, now existing
    SCOPED_TRACE(answer);
    h.op.ExpectFile(measure::kLogChooserTitle, answer, path);
    ASSERT_EQ(Choose(), ui::kOk);
    EXPECT_EQ(s.as_param.data_file, 1);
    EXPECT_EQ(Int(s.panels.panelHandle, mp::kSavingLed), 1);
    EXPECT_EQ(std::string(s.as_param.file_name), path);
    EXPECT_EQ(Text(s.panels.panelHandle, mp::kFileName), path);
    EXPECT_EQ(Text(s.panels.panelParam, pm::kFileName), path);
    EXPECT_EQ(Int(s.panels.panelParam, pm::kSaving), 1);
    EXPECT_FALSE(ui.ViewControl(s.panels.panelParam, pm::kFileButton)->dimmed);
    // Creates the file empty, so that the second pass, with answer 1, picks a name that exists.
    if (answer == 2) std::ofstream(path) << "";
  }
}

TEST_F(SaveAs, ACancelTurnsSavingOffAndKeepsThePath) {
  const std::string path = (dir.path() / "kept.txt").string();
  // A real choice comes first: it sets the path and turns saving on, so the zeros checked below
  // can only come from the cancel.
  h.op.ExpectFile(measure::kLogChooserTitle, 2, path);
  ASSERT_EQ(Choose(), ui::kOk);
  // Answer 0 is the cancel and carries no path.
  h.op.ExpectFile(measure::kLogChooserTitle, 0);
  ASSERT_EQ(Choose(), ui::kOk);
  EXPECT_EQ(s.as_param.data_file, 0);
  EXPECT_EQ(Int(s.panels.panelHandle, mp::kSavingLed), 0);
  EXPECT_EQ(Int(s.panels.panelParam, pm::kSaving), 0);
  EXPECT_TRUE(ui.ViewControl(s.panels.panelParam, pm::kFileButton)->dimmed);
  EXPECT_EQ(std::string(s.as_param.file_name), path);
}

}  // namespace
