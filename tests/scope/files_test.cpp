// The scope's texts and files byte for byte against hand-derived expectations: the
// derived sampling rate, the capture message, the samples rows, the spectrum table and
// file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "scope/capture.h"
#include "scope/samples_file.h"
#include "scope/scope_params.h"
#include "scope/transfer.h"
#include "scope/view.h"
#include "shell/ui/headless.h"

namespace {

namespace fs = std::filesystem;

// Holds the scope's derived values, display texts and exported files to exact expected results
// worked out by hand. The first tests feed small structures to the rate and text functions. The
// samples tests build a short retrieval and compare both the written file and the on-screen rows.
// The spectrum fixture fills a real text box in a headless runtime and exports from it, so showing
// has to come before exporting. FileBytes reads in binary mode to keep line endings untouched, and
// yields an empty string when the file cannot be opened.
std::string FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// One row of inputs and expected outputs. A negative rate is a marker, not a value: the rate must
// then keep what the test put there beforehand.
struct RateCase {
  float base, cycle;
  std::int32_t mask, memory, multiplier;
  int fixed, channels;
  float rate, time;  // expected; rate -1: unchanged
};

TEST(ChangeParameter, DerivesRateAndTimeAsTheExamplesGive) {
  // In the first row 100000 / 6 truncates to 16666 samples. Keeping one in 13 at a base of 100000
  // Hz makes them last 16666 × 13 / 100000 = 2.16658 s, and taking off 1.0 leaves 1.16658 s. The
  // third row expects 0.2 × 5 = 1.0 s with the rate untouched.
  const RateCase cases[] = {
      // k = 6, s = 16666, d = 13.
      {100000, 0.5f, 8 | 16, 100000, 2, 0, 4, 100000.0f / 13, 16666.0f * 13 / 100000 - 1.0f},
      {100000, 0.5f, 0, 100000, 2, 0, 4, 0, 0},        // no signal kind ticked
      {100000, 0.2f, 56, 100000, 5, 1, 8, -1, 1.0f},  // VARO8: cycles × multiplier
      // One channel: k = 1, s = 100000, d = trunc(100000 / (100000 / 1.5)) + 1 = 2.
      {100000, 0.5f, 8, 100000, 1, 0, 1, 50000, 2.0f - 1.0f},
  };
  for (const RateCase& c : cases) {
    state::Extended e;
    e.base_rate = c.base;
    // A value no row expects, so an untouched rate can be told from one set to 0.
    e.scope_rate = 123;
    e.signal_mask = c.mask;
    e.memory_size = c.memory;
    e.multiplier = c.multiplier;
    scope::change_parameter(1, 1, c.fixed, c.channels, c.cycle, &e);
    EXPECT_FLOAT_EQ(e.scope_rate, c.rate < 0 ? 123.0f : c.rate) << c.mask << " " << c.fixed;
    EXPECT_NEAR(e.record_time, c.time, 1e-5) << c.mask << " " << c.fixed;
  }
}

// In mode 4 the rate is 100000 / 5 = 20000 and does not depend on memory size. For the VARO8 the
// same state must leave the rate alone; it is set to 777 first, because a leftover 20000 could not
// be told from a recalculated one.
TEST(ChangeParameter, TransientRateIsBaseOverMultiplierOnAllButTheVaro8) {
  state::State s;
  s.as_param.mode = 4;
  s.config.rchan_num = 4;
  s.config.meas_param0.cycle = 0.5f;
  state::Extended e;
  e.base_rate = 100000;
  e.memory_size = 100000;
  e.multiplier = 5;
  scope::DeriveScope(s, &e);
  EXPECT_FLOAT_EQ(e.scope_rate, 20000.0f);
  s.as_param.model = state::kModelVaro8;
  e.scope_rate = 777;
  scope::DeriveScope(s, &e);
  EXPECT_FLOAT_EQ(e.scope_rate, 777.0f);
}

TEST(CaptureText, ShowsTheHourFromItsPackedDigits) {
  // 14 h is packed as 0x14: it must read "14", not its value 20.
  EXPECT_EQ(scope::CaptureText(0x20260307u, 0x14253000u, 7692.31f),
            "Waveforms received. Date 07-03-2026, Time 14:25:30, Sampling frequency 7692 Hz");
  // Date digits are packed as year, month, day and printed in reverse order; the last two digits
  // of the time are not shown. The rate loses its fraction, so 10000.5 reads 10000.
  EXPECT_EQ(scope::CaptureText(0x19991231u, 0x09050100u, 10000.5f),
            "Waveforms received. Date 31-12-1999, Time 09:05:01, Sampling frequency 10000 Hz");
}

/// Group A's i1 over (-1, 1) and group B's u2 over (0, 2), every sample received.
state::Retrieval TwoGroups() {
  // Both windows include their end points, giving three samples each. The samples lie one item
  // after another in psamples, with u2 starting at index 3. The windows are shifted by one, so the
  // items share only rows 0 and 1.
  state::Retrieval r;
  r.items = {{"i1", 0, {-1, 1}, 0, 3}, {"u2", 1, {0, 2}, 3, 3}};
  r.psamples = {0.5f, -1.25f, 2.0f, 10.0f, 20.0f, -0.001f};
  return r;
}

// Rows run over the union of the windows, -1 to 2, and the time is the row divided by 1000 Hz. A
// blank cell still keeps its separator, so values stay in their column. Both cases write to the
// same path, so the second comparison also shows that the earlier content is replaced.
TEST(SamplesFile, RowsSpanAllWindowsWithBlankCellsOutsideEach) {
  const fs::path path = fs::temp_directory_path() / "quenda_samples_test.txt";
  struct Case {
    scope::SamplesFormat format;
    const char* bytes;
  } cases[] = {
      {{';', true, true},
       "Waveforms received.\n"
       "Time, s;i1;u2\n"
       "-1.000000e-03;5.000000e-01;\n"
       "0.000000e+00;-1.250000e+00;1.000000e+01\n"
       "1.000000e-03;2.000000e+00;2.000000e+01\n"
       "2.000000e-03;;-1.000000e-03\n"},
      // Header off: the message, then the rows at once; decimal commas everywhere.
      {{'\t', false, false},
       "Waveforms received.\n"
       "-1,000000e-03\t5,000000e-01\t\n"
       "0,000000e+00\t-1,250000e+00\t1,000000e+01\n"
       "1,000000e-03\t2,000000e+00\t2,000000e+01\n"
       "2,000000e-03\t\t-1,000000e-03\n"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(scope::WriteSamplesFile(path.string(), "Waveforms received.", c.format, 1000.0, TwoGroups()), 0);
    EXPECT_EQ(FileBytes(path), c.bytes);
  }
  fs::remove(path);
}

// With one sample received, u2 covers row 0 alone, so the span ends at i1's row 1 instead of row
// 2. In the on-screen table each cell is padded to 15 characters and a missing value becomes 15
// spaces, which keeps the columns aligned.
TEST(SamplesFile, OnlyReceivedSamplesAreRowsAndCells) {
  state::Retrieval r = TwoGroups();
  r.items[0].received = 3;
  r.items[1].received = 1;  // the transfer stopped after u2's first sample
  r.psamples.resize(4);
  const scope::RowSpan span = scope::RowsOf(r);
  EXPECT_EQ(span.first, -1);
  EXPECT_EQ(span.last, 1);
  std::string line;
  scope::TableLine(r, 1000.0, 1, &line);
  EXPECT_EQ(line, "1.000000e-03   2.000000e+00                  ");
  scope::TableLine(r, 1000.0, 0, &line);
  EXPECT_EQ(line, "0.000000e+00   -1.250000e+00  1.000000e+01   ");
  EXPECT_EQ(scope::TableHeader(r), "Time, s        i1             u2             ");
  // With nothing received, the windows alone must not produce rows.
  r.items[0].received = r.items[1].received = 0;
  EXPECT_TRUE(scope::RowsOf(r).empty());
}

// The number follows the base name without padding, and the flag adds "smp" directly after it, so
// the two kinds of capture with the same number get different names.
TEST(SamplesFile, NamesOfTimerAndTriggeredCaptures) {
  EXPECT_EQ(scope::SamplesFileName("/d/run", 0, false), "/d/run_0.txt");
  EXPECT_EQ(scope::SamplesFileName("/d/run", 12, true), "/d/run_12smp.txt");
}

// Supplies the smallest resource that works, one panel with one text box, both with id 1. It is
// registered under the same file name that LoadPanel is given.
class SpectrumTable : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::Resource res;
    res.file_name = "t.uir";
    ui::PanelDef p;
    p.id = 1;
    p.name = "t";
    ui::ControlDef box;
    box.id = 1;
    box.kind = ui::ControlKind::TextBox;
    box.value = std::string();
    p.controls.push_back(box);
    res.panels.push_back(p);
    h.ui.RegisterResource(res);
    panel = h.ui.LoadPanel(0, "t.uir", 1);
    ASSERT_GT(panel, 0);
  }
  ui::Headless h;
  int panel = 0;
};

TEST_F(SpectrumTable, TableAndFileAreByteExact) {
  // Amplitudes come first and phases after them: with two lines, the phase of line i is at index 2
  // + i. The 4 passed below counts all values, not lines.
  const std::vector<float> values = {10.0f, 0.25f, 90.0f, -45.5f};
  const std::vector<float> freq = {50.0f, 150.0f};
  scope::ShowSpectrum(h.ui, panel, 1, values, freq, 4, "i1 / A");
  std::vector<std::string> lines;
  h.ui.GetLines(panel, 1, 0, -1, &lines);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Frequency / Hz                Amplitude spectrum i1 / A    Phase / grad");
  // Data cells are padded to 30 characters: 12 + 18, 9 + 21 and 9 + 21.
  EXPECT_EQ(lines[1], std::string("5.000000e+01") + std::string(18, ' ') + "10.000000" +
                          std::string(21, ' ') + "90.000000" + std::string(21, ' '));
  EXPECT_EQ(lines[2], std::string("1.500000e+02") + std::string(18, ' ') + "0.250000" +
                          std::string(22, ' ') + "-45.500000" + std::string(20, ' '));
  const fs::path path = fs::temp_directory_path() / "quenda_spectrum_test.txt";
  state::State s;
  s.as_param.separator = ';';
  for (int decimal : {1, 0}) {
    s.as_param.decimal_point = decimal;
    // No values are passed, only the panel and control, so the rows come from the table shown
    // above. Its 5.000000e+01 is written as 50.000000, with a comma when decimal_point is 0.
    scope::ExportSpectrum(h.ui, s, path.string(), "", panel, 1);
    EXPECT_EQ(FileBytes(path), decimal ? "Frequency / Hz;Amplitude spectrum ;Phase / grad\n"
                                     "50.000000;10.000000;90.000000\n"
                                     "150.000000;0.250000;-45.500000\n"
                                   : "Frequency / Hz;Amplitude spectrum ;Phase / grad\n"
                                     "50,000000;10,000000;90,000000\n"
                                     "150,000000;0,250000;-45,500000\n");
  }
  fs::remove(path);
  // An empty spectrum leaves the header alone.
  scope::ShowSpectrum(h.ui, panel, 1, {}, {}, 0, "u1 / V");
  // A single line also shows that the call replaced the earlier table instead of adding to it.
  h.ui.GetLines(panel, 1, 0, -1, &lines);
  EXPECT_EQ(lines.size(), 1u);
}

// Nothing received gives no speed to estimate from, so the time is left out. In the second case
// 100 took 3 s, so the remaining 300 need 9 s. In the last, 99.75 % is cut to 99 and about 0.03 s
// is raised to 1 s.
TEST(TransferNotice, ShowsProgressAndTheTimeLeft) {
  EXPECT_EQ(scope::ProgressText(0, 400, 0.0), "0 % received");
  EXPECT_EQ(scope::ProgressText(100, 400, 3.0), "25 % received, about 9 s left");
  EXPECT_EQ(scope::ProgressText(399, 400, 10.0), "99 % received, about 1 s left");
}

// The first letter decides the unit, whatever letter follows it. The channel is the whole number
// at the end, 12 and not 2 for "is12", and a name without digits gives 0.
TEST(ViewLabels, UnitAndChannelOfAnItem) {
  EXPECT_EQ(scope::UnitOf("i1"), " / A");
  EXPECT_EQ(scope::UnitOf("us3"), " / V");
  EXPECT_EQ(scope::UnitOf("ps2"), " / W");
  EXPECT_EQ(scope::ChannelOf("is12"), 12);
  EXPECT_EQ(scope::ChannelOf("u"), 0);
}

}  // namespace
