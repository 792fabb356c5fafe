// A project's whole life on a virtual VEDRA, played on the real panels: discovery from
// the drive, transfer, running, listed, stopped, acknowledged, removed.

#include <gtest/gtest.h>

#include <cmath>

#include "discovery/discovery.h"
#include "measure/log_files.h"
#include "shell/ui/control_values.h"
#include "tests/logger/logger_fixture.h"
#include "tests/logger/project_layout.h"

namespace logger_test {
namespace {

namespace st = res::start;

int EntryIndex(const state::State& s, const std::string& label) {
  for (const state::SignalEntry& e : s.config.sig_list)
    if (e.label == label) return e.list_pos;
  return -1;
}

class Flow : public LoggerTest {
 protected:
  /// A new project's data file "run.txt" chosen on the start page and its analyzer found.
  void Discover() {
    ASSERT_EQ(ui.UserClick(start, st::kLogger), 0);
    op.ExpectFile(discovery::kSelectFileTitle, 2, At("run.txt"));
    ASSERT_EQ(ui.CallCtrlCallback(start, st::kLoggerAction, ui::Event::LeftDoubleClick, 0, 0), 0);
  }
};

TEST_F(Flow, DiscoveryTransferRunListStopRemove) {
  Boot();
  EXPECT_EQ(Files(), (std::vector<std::string>{"syslog", "varo.par"}));

  // Discovery: a new project's data file on the drive.
  Discover();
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

// VARO4 options: interfaces, IEEE488, flicker, harmonics to 99, transients.
constexpr std::uint32_t kVaro4Options = 0x1 | 0x2 | 0x8 | (1u << 8) | (1u << 9) | (1u << 10);

struct MemoryCase {
  const char* what;
  std::uint32_t options;
  int memory;  // samples
};

class SampledFlow : public Flow, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(SampledFlow, DiscoveryChoiceTransferRunning) {
  const MemoryCase& c = GetParam();
  sim::VedraOptions o;
  o.analyzer.option_word = c.options;
  Boot(o);
  Discover();
  // No analyzer is asked "GMEM?" on this route: the options tell the memory.
  EXPECT_EQ(s.extended.memory_size, c.memory);
  const int scope = s.panels.panelScope;
  EXPECT_EQ(ui::GetI(ui, scope, res::scope::kMemorySize), c.memory);

  ASSERT_EQ(ui.UserClick(s.panels.panelPar2, res::par2::kOk), 0);
  const int bar = s.panels.menuHandle;
  ASSERT_EQ(ui.UserMenu(bar, res::menu::kSampling), 0);
  // The operator's scope set-up: three recorded cycles of currents and voltages.
  ASSERT_EQ(ui.UserMenu(bar, res::menu::kScopePar), 0);
  ASSERT_EQ(ui.UserSetValue(scope, res::scope::kMultiplier, 3), 0);
  ASSERT_EQ(ui.UserSetValue(scope, res::scope::kCurrent, 1), 0);
  ASSERT_EQ(ui.UserSetValue(scope, res::scope::kVoltage, 1), 0);
  ASSERT_EQ(ui.UserSetValue(scope, res::scope::kPower, 0), 0);
  ASSERT_EQ(ui.UserClick(scope, res::scope::kOk), 0);

  // Connect: the retrieval dialog is up for the pairs; the operator takes voltages only,
  // of channels 1 and 2, from 0.1 s before the trigger point to 0.2 s after it.
  const int p = s.panels.panelDAvail;
  ui.Post([&] {
    ui.UserCheckItem(p, res::davail::kSignalList, 0, false);  // "i"
    ui.UserCheckItem(p, res::davail::kChannelList, 1, true);  // "2"
    ui.UserSetValue(p, res::davail::kStartA, -0.1);
    ui.UserSetValue(p, res::davail::kStopA, 0.2);
    ui.UserClick(p, res::davail::kConfirm);
  });
  op.ExpectFile(measure::kLogChooserTitle, 0);
  op.ExpectMessage("Configuration transferred", "The measurement is running");
  ASSERT_EQ(ui.UserMenu(bar, res::menu::kInitVaro), 0);

  // The project file, from the scope rule and the choice, laid out here.
  const double cycle = s.config.meas_param0.cycle;
  const float base = 49340.0f;  // a VARO4's base rate
  const std::int32_t per_signal = c.memory / (2 * 3);
  const double divider = std::trunc(base / (per_signal / (cycle * (3 + 2)))) + 1;
  state::Extended e{base, static_cast<float>(base / divider), 24, c.memory,
                    static_cast<float>(per_signal * static_cast<std::int64_t>(divider) / base - 2 * cycle), 3};
  const auto at = [&](double t) { return static_cast<std::int32_t>(std::trunc(t * e.scope_rate)); };
  // One group under this wiring: group B's hidden fields were left at 0 s.
  const state::Wbuf w{24, 0.0f, {at(-0.1), at(0.2), 0, 0}};
  const std::string got = Get("run.tml").value_or("");
  ASSERT_GT(got.size(), kFixed);
  EXPECT_EQ(got.substr(0, 4), Le(0));
  EXPECT_EQ(got.substr(kAsParam + 376, 4), Le(1));  // the sampling-values mode
  EXPECT_EQ(got.substr(kAsParam + 384, 4), Le(0));  // no logged values
  std::string tail = ScopeRecordsImage(e, w, 2);
  for (std::size_t i = 0; i < 14; ++i) {
    // The first wiring of a VARO4: channels 1 to 4 measured and their sum 13 in use;
    // 5 to 12 are the calculated channels, 13 and 14 the sums, all of group A.
    const bool used = i < 4 || i == 12;
    const int kind = i < 4 ? 0 : i < 12 ? 1 : 2;
    tail += ChannelImage(used, kind, 0, s.config.chnl[i].description);
  }
  tail += Le(0) + Le(1);
  tail += Le(6) + "u1;u2;";
  const std::string window = "(" + std::to_string(at(-1.1)) + ":" + std::to_string(at(-0.8)) + ")";
  const std::string query = "WAVE1? 5," + window + ";WAVE2? 5," + window + "\n";
  tail += Le(static_cast<std::uint32_t>(query.size())) + query;
  EXPECT_EQ(Difference(got.substr(kFixed), tail), "");

  // Running: the VEDRA takes the sampled project over.
  ui.Delay(1.0);
  EXPECT_EQ(Status("run.tml"), 1u);
  EXPECT_EQ(Status("run_0.hdr"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Memories, SampledFlow,
                         ::testing::Values(MemoryCase{"Extended", kVaro4Options | (1u << 11), 4194304},
                                           MemoryCase{"Basic", kVaro4Options, 65536}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace logger_test
