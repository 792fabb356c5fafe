// A project's whole life on a virtual VEDRA, played on the real panels: discovery from
// the drive, transfer, running, listed, stopped, acknowledged, removed.

#include <gtest/gtest.h>

#include "discovery/discovery.h"
#include "measure/log_files.h"
#include "tests/logger/logger_fixture.h"

namespace logger_test {
namespace {

namespace st = res::start;

int EntryIndex(const state::State& s, const std::string& label) {
  for (const state::SignalEntry& e : s.config.sig_list)
    if (e.label == label) return e.list_pos;
  return -1;
}

class Flow : public LoggerTest {};

TEST_F(Flow, DiscoveryTransferRunListStopRemove) {
  Boot();
  EXPECT_EQ(Files(), (std::vector<std::string>{"syslog", "varo.par"}));

  // Discovery: a new project's data file on the drive.
  ASSERT_EQ(ui.UserClick(start, st::kLogger), 0);
  op.ExpectFile(discovery::kSelectFileTitle, 2, At("run.txt"));
  ASSERT_EQ(ui.CallCtrlCallback(start, st::kLoggerAction, ui::Event::LeftDoubleClick, 0, 0), 0);
  EXPECT_EQ(s.iface.if_type, state::kIfLogger);
  EXPECT_EQ(s.config.rchan_num, 4);
  auto identity = ui.ViewControl(start, st::kIdentity)->lines;
  ASSERT_FALSE(identity.empty());
  EXPECT_EQ(identity[0], "VARO4");

  // The parameters confirmed (this writes "setting.cfg"), two values picked.
  ASSERT_EQ(ui.UserClick(s.panels.panelPar2, res::par2::kOk), 0);
  ASSERT_TRUE(fs::exists(dir / "setting.cfg"));
  const int main = s.panels.panelHandle;
  for (const char* label : {"Utrms1", "Itrms1"})
    ASSERT_EQ(ui.UserDoubleClick(main, res::main_panel::kAvailableList, EntryIndex(s, label)), 0) << label;

  // Transfer: the log-file chooser is declined, the project goes onto the drive.
  op.ExpectFile(measure::kLogChooserTitle, 0);
  op.ExpectMessage("Configuration transferred", "The measurement is running");
  ASSERT_EQ(ui.UserMenu(s.panels.menuHandle, res::menu::kInitVaro), 0);
  EXPECT_EQ(Status("run.tml"), 0u);
  const std::string project = *Get("run.tml");
  EXPECT_NE(project.find("Utrms1;Itrms1\n" + Le(8) + "FORM \"\"\n"), std::string::npos);
  const std::string script = *Get("logconf.cfg");
  EXPECT_NE(script.find("\n/home/operator/run\n"), std::string::npos) << script;

  // Running: the VEDRA takes the project over.
  ui.Delay(1.0);
  EXPECT_EQ(Status("run.tml"), 1u);
  EXPECT_EQ(Status("run_0.hdr"), 1u);
  EXPECT_TRUE(Has("run_0_0.pqr"));
  EXPECT_EQ(Get("runcounter.bin"), Le(0));

  // Listed.
  ListDrive();
  ASSERT_EQ(Rows().size(), 2u);
  EXPECT_TRUE(Rows()[0].label.starts_with(At("run_0.hdr") + "\x1bp100l01-01-2026")) << Rows()[0].label;
  EXPECT_TRUE(Rows()[0].label.ends_with("running"));
  EXPECT_TRUE(Rows()[1].label.ends_with("running"));

  // Stopped and acknowledged.
  op.ExpectConfirm("Stop Project", "Do you really want to stop the measurement?", true);
  const auto before = clock.fake.Slept();
  ASSERT_EQ(ui.UserDoubleClick(start, st::kProjectList, 1), 0);
  EXPECT_LT(clock.fake.Slept() - before, 5s);
  EXPECT_EQ(Status("run.tml"), 3u);
  EXPECT_EQ(Status("run_0.hdr"), 3u);
  EXPECT_FALSE(Has("run.stp"));
  EXPECT_TRUE(Rows()[1].label.ends_with("stopped OK")) << Rows()[1].label;

  // Removed, recording first, then the project with its script.
  ListDrive();
  for (int row : {0, 0}) {
    op.ExpectConfirm("Delete Project", "Would you like to remove this project?", true);
    op.ExpectMessage("Project removed", "Total disk space: ", ui::Match::Substring);
    ASSERT_EQ(ui.UserRightClick(start, st::kProjectList, row), 0);
  }
  EXPECT_EQ(Files(), (std::vector<std::string>{"syslog", "varo.par"}));
  EXPECT_TRUE(Rows().empty());
}

}  // namespace
}  // namespace logger_test
