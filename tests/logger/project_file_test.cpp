// The project file a transfer writes, byte for byte, against images laid out here from
// the file's offset tables.

#include <gtest/gtest.h>

#include "config/catalogue.h"
#include "config/formula.h"
#include "logger/project_file.h"
#include "logger/transfer.h"
#include "tests/logger/logger_fixture.h"
#include "shell/ui/control_values.h"
#include "tests/logger/project_layout.h"
#include "tests/support/case_name.h"

namespace logger_test {
namespace {

class ProjectFile : public LoggerTest {
 protected:
  /// A VARO4 set-up of every record, and the same fields in `expected`.
  void SetUp() override {
    LoggerTest::SetUp();
    std::ofstream("setting.cfg", std::ios::binary) << "2\n\n/home/operator/Tes\n\nMODE 0;*OPC?\n";
    data = At("Test.TXT");
    // Only the fields set here differ from zero.
    s.as_param = {};
    s.config.meas_param0 = {}, s.config.meas_paramCE = {}, s.config.meas_paramCE_FL = {};
    s.config.meas_paramH100 = {}, s.config.meas_paramTrans = {};
    state::AsParam& a = s.as_param;
    state::SetFileName(&a, data.c_str());
    a.interval = 0.5f, a.date_time_cols = 1, a.separator = ';', a.mode = 2, a.model = 1;
    a.version = 2.21f, a.trigger_level = 1.5f;
    state::ConfigState& c = s.config;
    c.meas_param0.cycle = 1.0f, c.meas_param0.wire = 7;
    c.meas_paramCE.eval = 5;
    c.meas_paramCE_FL.periods = 12;
    c.meas_paramH100.wire = 4;
    c.meas_paramTrans.dur = 2.5f;
    c.signals.items = {{"U1\x1bp80c1", 1, true}, {"I1", 2, false}};
    s.number0 = 2, s.numbytes = 34, s.hwelle = 1;
    s.item_num = {32, 1}, s.long_flag = {0, 1};
    ui.SetValue(s.panels.panelHandle, res::main_panel::kCommandLine, std::string("UTRMS1?;ITRMS1?"));

    expected.Int(0, 0);
    expected.Bytes(kAsParam + 80, data);
    expected.Real(kAsParam + 4, 0.5f);
    expected.Int(kAsParam + 348, 1);
    expected.Int(kAsParam + 352, ';');
    expected.Int(kAsParam + 368, 2);
    expected.Int(kAsParam + 384, 2);
    expected.Int(kAsParam + 388, 34);
    expected.Int(kAsParam + 392, 1);
    expected.Int(kAsParam + 464, 1);
    expected.Real(kAsParam + 468, 2.21f);
    expected.Real(kAsParam + 484, 1.5f);
    expected.Real(kMeas0 + 0, 1.0f);
    expected.Int(kMeas0 + 8, 7);
    expected.Int(kCE + 16, 5);
    expected.Int(kFL + 8, 12);
    expected.Int(kH100 + 24, 4);
    expected.Real(kTrans + 88, 2.5f);
  }
  int Copy() { return logger::CopyFileToVEDRA(ui, s); }
  std::string data;
  Layout expected{kFixed};
};

TEST_F(ProjectFile, LoggedValuesProjectMatchesItsLayout) {
  ASSERT_EQ(Copy(), 0);
  expected.Word(32), expected.Word(1);  // item_num
  expected.Word(0), expected.Word(1);   // long_flag
  expected.Text("Date;Time;U1;I1\n");
  expected.Text("FORM \"\"\n");
  expected.Text("UTRMS1?;ITRMS1?\n");
  EXPECT_EQ(Difference(Get("Test.tml"), expected.bytes()), "");
  // The formula line without a formula: 8 bytes, its length word reading 8.
  EXPECT_EQ(Get("Test.tml")->substr(kFixed + 16 + 4 + 16, 12), Le(8) + "FORM \"\"\n");
  EXPECT_EQ(Get("logconf.cfg"), "2\n\n/home/operator/Test\n\nMODE 0;*OPC?\n");
}

struct TextCase {
  int date_time_cols;
  std::string formula;
  std::string header, form;
};

class ProjectTexts : public ProjectFile, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ProjectTexts, HeaderAndFormulaLines) {
  const TextCase& c = GetParam();
  s.as_param.date_time_cols = c.date_time_cols;
  s.config.formula = c.formula;
  EXPECT_EQ(logger::ColumnHeaderLine(s.as_param, s.config.signals), c.header);
  EXPECT_EQ(config::FormulaCommand(c.formula), c.form);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ProjectTexts,
    ::testing::Values(TextCase{1, "", "Date;Time;U1;I1\n", "FORM \"\"\n"},
                      TextCase{0, "a\n", "U1;I1\n", "FORM \"a\"\n"},
                      TextCase{0, "a\nb\n", "U1;I1\n", "FORM \"a\nb\"\n"},
                      // As a configuration file gives it back: its last character stays.
                      TextCase{0, "a\nb", "U1;I1\n", "FORM \"a\nb\"\n"}),
    [](const auto& info) {
      std::string words = info.param.date_time_cols ? "WithDateAndTime " : "";
      for (const char c : info.param.formula) words += c == '\n' ? std::string(" NL ") : std::string(1, c);
      return test_support::CaseWords(words);
    });

namespace sc = res::scope;
namespace da = res::davail;

/// A VARO8 project in the sampling-values mode. Channels 3, 6, 9, ... are sum channels,
/// so the retrieval dialog lists 1, 2, 4, 5, 7, ...; even channels are in group B.
class Sampled : public ProjectFile {
 protected:
  void SetUp() override {
    ProjectFile::SetUp();
    s.iface.if_type = state::kIfLogger;
    s.as_param.sampling_on = 1;
    s.as_param.model = 2;
    s.config.rchan_num = 8;
    s.config.chan_num = 17;
    for (std::size_t i = 0; i < state::kDisplayChannels; ++i)
      s.config.chnl[i] = {1, i % 3 == 2 ? state::kKindSum : state::kKindMeasured,
                          i % 2 ? state::kGroupB : state::kGroupA, "channel " + std::to_string(i + 1)};
    s.extended.base_rate = 3000000.0f;
    const int scope = s.panels.panelScope;
    ui.SetValue(scope, sc::kMultiplier, 2);
    ui.SetValue(scope, sc::kScopeRate, 1000.0);
    ui.SetValue(scope, sc::kRecordTime, 9.0);  // a VARO8 records multiplier x cycle: 2 s
    ui.SetValue(scope, sc::kCurrent, 1);
    ui.SetValue(scope, sc::kVoltage, 1);
    ui.SetValue(scope, sc::kPower, 0);
    ui.SetValue(scope, sc::kMemorySize, 65536);
    expected.Int(kAsParam + 376, 1);
    expected.Int(kAsParam + 464, 2);
  }
  /// The operator, once the retrieval dialog is up: the four times, then OK.
  void Confirm(double a_start, double a_stop, double b_start, double b_stop) {
    const int p = s.panels.panelDAvail;
    ui.Post([=, this] {
      ui.UserSetValue(p, da::kStartA, a_start);
      ui.UserSetValue(p, da::kStopA, a_stop);
      ui.UserSetValue(p, da::kStartB, b_start);
      ui.UserSetValue(p, da::kStopB, b_stop);
      ui.UserClick(p, da::kConfirm);
    });
  }
  void Check(int list, int index, bool on) {
    ui.Post([=, this] { ui.UserCheckItem(s.panels.panelDAvail, list, index, on); });
  }
  bool Up(int panel) const { return ui.ViewPanel(panel)->visible; }
};

TEST_F(Sampled, TheOperatorsPairsAndWindowsBecomeTheProjectsTail) {
  Check(da::kChannelList, 2, true);  // the third item: channel 4
  Confirm(-0.5, 0.5, -0.25, 0.75);
  ASSERT_EQ(Copy(), 0);
  EXPECT_FALSE(Up(s.panels.panelDAvail));

  const state::Extended e{3000000.0f, 1000.0f, 24, 65536, 2.0f, 2};
  const state::Wbuf w{24, 0.0f, {-500, 500, -250, 750}};
  expected.Append(ScopeRecordsImage(e, w, 4));
  for (int i = 0; i < 14; ++i)
    expected.Append(ChannelImage(1, i % 3 == 2 ? 2 : 0, i % 2, "channel " + std::to_string(i + 1)));
  for (int p : {0, 0, 3, 3}) expected.Word(p);
  expected.Text("i1;u1;i4;u4;");
  // Group A's window from one second before, group B's from half a second.
  expected.Text("WAVE1? 4,(-1500:-500);WAVE1? 5,(-1500:-500);WAVE4? 4,(-750:250);WAVE4? 5,(-750:250)\n");
  EXPECT_EQ(Difference(Get("Test.tml"), expected.bytes()), "");
  // The recomputed recording time is what the scope dialog shows now.
  EXPECT_DOUBLE_EQ(ui::GetF(ui, s.panels.panelScope, sc::kRecordTime), 2.0);
}

TEST_F(Sampled, ATransientProjectTakesTheRulesRateNotBaseOverMultiplier) {
  // A VARO1 in transient mode: one channel, base rate 100000 Hz, multiplier 19.
  s.as_param.model = 0;
  s.as_param.mode = config::kModeTransient;
  s.config.rchan_num = 1;
  s.config.chan_num = 1;
  for (std::size_t i = 1; i < state::kDisplayChannels; ++i) s.config.chnl[i] = {};
  s.config.meas_paramTrans.rec = 2.0f, s.config.meas_paramTrans.pre = 50;  // -1 s to 1 s
  s.extended.base_rate = 100000.0f;
  ui.SetValue(s.panels.panelScope, sc::kMultiplier, 19);
  ui.SetValue(s.panels.panelScope, sc::kMemorySize, 1200000);
  Confirm(-0.5, 0.5, -0.25, 0.75);
  ASSERT_EQ(Copy(), 0);
  // Current and voltage, 600000 samples each: divider trunc(100000 / (600000 / (1 s × 21))) + 1
  // = 4, so 25000 Hz and 22 s; the windows and the query's indices follow from the rate.
  const float rate = 25000.0f;
  const state::Extended e{100000.0f, rate, 24, 1200000, 22.0f, 19};
  const state::Wbuf w{24, 0.0f, {-12500, 12500, 0, 0}};  // one group: the B fields stay hidden
  const std::string image = Get("Test.tml").value_or("");
  ASSERT_GE(image.size(), kFixed + 68);
  EXPECT_EQ(image.substr(kFixed, 68), ScopeRecordsImage(e, w, 2));
  EXPECT_NE(image.find("WAVE1? 4,(-37500:-12500);WAVE1? 5,(-37500:-12500)\n"), std::string::npos);
  EXPECT_DOUBLE_EQ(ui::GetF(ui, s.panels.panelScope, sc::kScopeRate), rate);
}

struct RefusedCase {
  const char* what;
  int list, index;  // an item unchecked for the refused attempt (list 0: none)
  double a_start, a_stop;
  std::vector<std::pair<std::string, std::string>> popups;  // title, text
};

class SampledRefusal : public Sampled, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(SampledRefusal, TheDialogComesBackUntilTheChoiceIsValid) {
  const RefusedCase& c = GetParam();
  if (c.list != 0) Check(c.list, c.index, false);
  Confirm(c.a_start, c.a_stop, -0.25, 0.75);
  for (const auto& [title, text] : c.popups) op.ExpectMessage(title, text);
  bool up_again = false;
  ui.Post([&] { up_again = Up(s.panels.panelDAvail); });
  if (c.list != 0) Check(c.list, c.index, true);
  Confirm(-0.5, 0.5, -0.25, 0.75);
  ASSERT_EQ(Copy(), 0);
  EXPECT_TRUE(up_again);
  EXPECT_NE(Get("Test.tml")->find("i1;u1;" + Le(44) + "WAVE1? 4,(-1500:-500);WAVE1? 5,(-1500:-500)\n"),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, SampledRefusal,
    ::testing::Values(
        RefusedCase{"NoChannel", da::kChannelList, 0, -0.5, 0.5,
                    {{"No signal", "Choose the signal to be stored"},
                     {"SIGNALS", "There was no signal chosen"}}},
        RefusedCase{"EqualTimes", 0, 0, 0.25, 0.25,
                    {{"Group A", "Minimum value is bigger than maximum"},
                     {"GROUP A", "Select a bigger <stop> then <start> value!"}}},
        // Start below stop, yet both fall on one sample index.
        RefusedCase{"OneSample", 0, 0, 0.0001, 0.0005,
                    {{"GROUP A", "Select a bigger <stop> then <start> value!"}}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Sampled, AbandonedChoiceWritesNothing) {
  ui.Post([&] { ui.QuitUserInterface(0); });
  EXPECT_EQ(Copy(), -1);
  EXPECT_FALSE(Up(s.panels.panelDAvail));
  EXPECT_EQ(Files(), std::vector<std::string>{});
}

}  // namespace
}  // namespace logger_test
