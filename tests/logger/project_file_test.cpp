// The project file a transfer writes, byte for byte, against images laid out here from
// the file's offset tables.

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "logger/project_file.h"
#include "logger/transfer.h"
#include "tests/logger/logger_fixture.h"

namespace logger_test {
namespace {

/// A zeroed image that fields are put into at their byte offsets.
class Layout {
 public:
  explicit Layout(std::size_t size) : bytes_(size, '\0') {}
  void Int(std::size_t at, std::int32_t v) { std::memcpy(&bytes_[at], Le(static_cast<std::uint32_t>(v)).data(), 4); }
  void Real(std::size_t at, float v) { Int(at, std::bit_cast<std::int32_t>(v)); }
  void Bytes(std::size_t at, const std::string& b) { std::memcpy(&bytes_[at], b.data(), b.size()); }
  /// Appends a counted text.
  void Text(const std::string& t) { bytes_ += Le(static_cast<std::uint32_t>(t.size())) + t; }
  void Word(std::int32_t v) { bytes_ += Le(static_cast<std::uint32_t>(v)); }
  void Append(const std::string& b) { bytes_ += b; }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

/// Empty when equal; else the sizes and the first differing offset (images are long).
std::string Difference(const std::optional<std::string>& got, const std::string& want) {
  if (!got) return "no file";
  if (*got == want) return {};
  std::size_t at = 0;
  while (at < got->size() && at < want.size() && (*got)[at] == want[at]) ++at;
  return "size " + std::to_string(got->size()) + " (want " + std::to_string(want.size()) +
         "), first difference at byte " + std::to_string(at);
}

// Where each record starts in the project file: after the status word.
constexpr std::size_t kAsParam = 4;
constexpr std::size_t kMeas0 = kAsParam + 1488;
constexpr std::size_t kCE = kMeas0 + 72;
constexpr std::size_t kFL = kCE + 24;
constexpr std::size_t kH100 = kFL + 12;
constexpr std::size_t kTrans = kH100 + 52;
constexpr std::size_t kFixed = kTrans + 104;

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
  int Copy(const logger::RetrievalChoice* choice = nullptr) {
    return logger::CopyFileToVEDRA(ui, s, choice, extended, wbuf);
  }
  std::string data;
  Layout expected{kFixed};
  state::Extended extended;
  state::Wbuf wbuf;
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
  EXPECT_EQ(logger::FormulaLine(c.formula), c.form);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ProjectTexts,
    ::testing::Values(TextCase{1, "", "Date;Time;U1;I1\n", "FORM \"\"\n"},
                      TextCase{0, "a\n", "U1;I1\n", "FORM \"a\"\n"},
                      TextCase{0, "a\nb\n", "U1;I1\n", "FORM \"a\nb\"\n"}));

TEST_F(ProjectFile, SampledProjectCarriesFourteenChannelRecordsAndItsPairs) {
  s.as_param.sampling_on = 1;
  s.as_param.model = 2;
  s.config.chan_num = 17;
  for (std::size_t i = 0; i < state::kDisplayChannels; ++i) {
    s.config.chnl[i] = {1, i % 3 == 2 ? state::kKindSum : state::kKindMeasured,
                        i % 2 ? state::kGroupB : state::kGroupA, "channel " + std::to_string(i + 1)};
  }
  extended = {4000.0f, 1000.0f, 24, 65536, 3.5f, 2};
  logger::RetrievalChoice choice;
  choice.a_start = 1.25, choice.a_stop = 1.75, choice.b_start = 0.75, choice.b_stop = 1.5;
  choice.signals = {{"I", 8}, {"U", 16}};
  choice.channels = {{1, "1"}, {2, "2"}};
  ASSERT_EQ(Copy(&choice), 0);

  expected.Int(kAsParam + 376, 1);
  expected.Int(kAsParam + 464, 2);
  Layout tail(24 + 40 + 4);
  tail.Real(0, 4000.0f), tail.Real(4, 1000.0f), tail.Int(8, 24), tail.Int(12, 65536);
  tail.Real(16, 3.5f), tail.Int(20, 2);
  // wbuf: windows in sample indices of the four times.
  tail.Int(24 + 8, 1250), tail.Int(24 + 12, 1750), tail.Int(24 + 16, 750), tail.Int(24 + 20, 1500);
  tail.Int(64, 4);
  expected.Append(tail.bytes());
  for (int i = 0; i < 14; ++i) {
    Layout rec(1036);
    rec.Int(0, 1);
    rec.Int(4, i % 3 == 2 ? 2 : 0);
    rec.Int(8, i % 2);
    rec.Bytes(12, "channel " + std::to_string(i + 1));
    expected.Append(rec.bytes());
  }
  for (int p : {0, 0, 1, 1}) expected.Word(p);
  expected.Text("I1;U1;I2;U2;");
  // Group A's window from one second before, group B's from half a second.
  expected.Text("WAVE1? 8,(250:750);WAVE1? 16,(250:750);WAVE2? 8,(250:1000);WAVE2? 16,(250:1000)\n");
  EXPECT_EQ(Difference(Get("Test.tml"), expected.bytes()), "");
}

TEST_F(ProjectFile, AnEmptyChoiceOrWindowWritesNothing) {
  s.as_param.sampling_on = 1;
  s.config.chnl[1] = {1, state::kKindMeasured, state::kGroupB, ""};
  extended.scope_rate = 1000.0f;
  logger::RetrievalChoice choice;
  choice.channels = {{1, "1"}};
  op.ExpectMessage("SIGNALS", "There was no signal chosen");
  EXPECT_EQ(Copy(&choice), -1);
  choice.signals = {{"U", 16}};
  choice.b_start = 1.0, choice.b_stop = 1.0;
  op.ExpectMessage("GROUP B", "Select a bigger <stop> then <start> value!");
  EXPECT_EQ(Copy(&choice), -1);
  EXPECT_EQ(Files(), std::vector<std::string>{});
}

}  // namespace
}  // namespace logger_test
