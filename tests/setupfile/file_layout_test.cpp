// Files built from the format's tables and read: where each block lands, the sizes the
// version gives, the ends older programs left, the files that are refused.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "setupfile/setup_image.h"
#include "tests/setupfile/file_layout.h"
#include "tests/support/case_name.h"

namespace setupfile {
namespace {

using setupfile_test::Le;
using setupfile_test::PutF;
using setupfile_test::PutI;
using setupfile_test::Sample;
using setupfile_test::SampleFile;
using End = ReadOutcome::End;

/// The analyzer the sample files were made for, as the start page describes it.
Description Varo4() {
  // These lines are the same as blocks 33 to 35 of the sample file, so a read of an unchanged
  // sample raises none of the three mismatch flags. A test that wants a mismatch passes its own
  // description instead.
  return {{"VARO4", "Maker", "12345", "1.02"},
          {"No clamp", "Clamp 100 A", "No clamp", "No clamp"},
          {1, 0, 1}};
}

ReadOutcome Read(const std::vector<std::uint8_t>& bytes, SetupRecords* s,
                 Format format = Format::kCurrent, const Description& now = Varo4()) {
  // The records are not reset here: whatever a test put into `s` beforehand stays wherever the
  // file brings nothing, and many tests below rely on that.
  return ReadSetup(bytes, format, now, s);
}

TEST(FileLayout, EveryBlockLandsInItsRecord) {
  SetupRecords s;
  const ReadOutcome out = Read(SampleFile({}).out, &s);
  ASSERT_EQ(out.end, End::kComplete) << out.problem;
  EXPECT_FALSE(out.analyzer_mismatch || out.sensor_mismatch || out.option_mismatch);
  EXPECT_EQ(out.condV8_read, 8);
  EXPECT_EQ(s.iface.if_type, 1000);
  EXPECT_EQ(s.iface.flow, 1004);
  EXPECT_EQ(s.io.zero[3], 2003.0f);
  EXPECT_EQ(s.io.fs[0], 3000.0f);
  const state::AsParam& a = s.as_param;
  EXPECT_EQ(a.options_first, 7);
  EXPECT_EQ(a.interval, 1.23f) << "1.239 s is cleaned to hundredths";
  EXPECT_EQ(a.start_year, 2023);
  EXPECT_EQ(a.start_sec, 3);
  EXPECT_EQ(a.dur_sec, 3);
  EXPECT_EQ(a.date_limited, 1);
  EXPECT_EQ(a.data_file, 1);
  EXPECT_STREQ(a.file_name, "C:\\data\\run7.txt");
  EXPECT_EQ(a.separator, ';');
  EXPECT_EQ(a.lines_per_file, 500);
  EXPECT_EQ(a.averaging, 2);
  EXPECT_EQ(a.reserved, 4242);
  EXPECT_EQ(a.cond_logging, 1);
  EXPECT_EQ(a.model, 1);
  EXPECT_EQ(a.version, 2.21f);
  EXPECT_EQ(a.value_trigger, 1);
  EXPECT_EQ(a.trigger_level, 2.5f);
  EXPECT_EQ(a.tail[999], 0x5A);
  EXPECT_EQ(s.meas_param0.cycle, 0.25f);
  EXPECT_EQ(s.meas_param0.aron, 5001);
  EXPECT_EQ(s.meas_param0.trgt_b, 5017);
  EXPECT_EQ(s.meas_paramCE.smoo, 6005);
  EXPECT_EQ(s.meas_paramCE_FL.periods, 7002);
  EXPECT_EQ(s.meas_paramH100.fdiv_b, 8005);
  EXPECT_EQ(s.meas_paramH100.wire, 8006);
  EXPECT_EQ(s.ch_range[3].i_range, 13.0f);
  EXPECT_EQ(s.ch_range[1].i_auto, 1);
  EXPECT_EQ(s.formula, "x+y\n") << "as the file stores it";
  EXPECT_EQ(s.mode, 0);
  EXPECT_EQ(s.chan_num, 14);
  EXPECT_EQ(s.ai_number, 8);
  EXPECT_EQ(s.rchan_num, 4);
  ASSERT_EQ(s.items.size(), 2u);
  EXPECT_EQ(s.items[0].text, "Utrms1\x1bp80c3");
  EXPECT_TRUE(s.items[0].checked);
  EXPECT_EQ(s.items[1].value, 1);
  EXPECT_FALSE(s.items[1].checked);
  EXPECT_EQ(s.command_text, "UTRMS1?;ITRMS1?");
  EXPECT_EQ(s.xtrig_B.dh, 3.5f);
  EXPECT_EQ(s.sample, 1);
  EXPECT_EQ(s.trans_mode, 1);
  EXPECT_EQ(s.len, 1);
  EXPECT_EQ(s.io.zero[4], 25000.0f);
  EXPECT_EQ(s.io.fs[7], 25007.0f);
  EXPECT_EQ(s.io.io_flag1, 1);
  EXPECT_EQ(s.shunt[2], 1);
  EXPECT_EQ(s.io.o_zero[0], 28000.0f);
  EXPECT_EQ(s.io.o_fs[7], 28015.0f);
  EXPECT_STREQ(s.io.o_val[7], " Prms:8");
  EXPECT_EQ(s.io.o_flag2, 1);
  EXPECT_EQ(s.href_b, 31002);
  EXPECT_EQ(s.meas_paramTrans.or_a, 32000);
  EXPECT_EQ(s.meas_paramTrans.wire, 32025);
  EXPECT_EQ(s.description.identity[2], "12345");
  EXPECT_EQ(s.description.sensors[1], "Clamp 100 A");
  EXPECT_EQ(s.description.options, (std::vector<int32_t>{1, 0, 1}));
  EXPECT_EQ(s.condV8[7].src, 36007);
  EXPECT_EQ(s.condV8[7].dur, 2.5f);
}

// A version stamp and the byte lengths of the two records that a file with this stamp holds.
struct Sizes {
  float version;
  std::size_t meas_param0, h100;
};

class VersionSizes : public ::testing::TestWithParam<Sizes> {};

// The two records have no length of their own in the file. The reader must derive it from the
// version stamp in block 4, which comes before both of them.
TEST_P(VersionSizes, TheVersionGivesTheRecordSizes) {
  const Sizes z = GetParam();
  SetupRecords s;
  // The short record has 48 bytes, words 0 to 11, so word 12 is the first it lacks. A long record
  // puts 5012 there; after a short one the -7 must survive.
  s.meas_param0.trga_a = -7;  // the first field past the short record
  // In the same way 28 bytes are words 0 to 6, and word 7 exists only in the 52-byte record, where
  // it is 8007.
  s.meas_paramH100.reserved[0] = -8;
  const ReadOutcome out =
      Read(SampleFile({.version = z.version, .meas_param0_bytes = z.meas_param0, .h100_bytes = z.h100}).out,
           &s);
  ASSERT_EQ(out.end, End::kComplete) << out.problem;
  EXPECT_EQ(s.meas_param0.trga_a, z.meas_param0 == 72 ? 5012 : -7);
  EXPECT_EQ(s.meas_paramH100.reserved[0], z.h100 == 52 ? 8007 : -8);
  // Had the reader chosen the wrong length for one record, the blocks behind it would be read 24
  // bytes out of place.
  EXPECT_EQ(s.condV8[7].src, 36007) << "every later block still in place";
}

INSTANTIATE_TEST_SUITE_P(Versions, VersionSizes,
                         ::testing::Values(Sizes{2.05f, 48, 28}, Sizes{2.06f, 72, 52},
                                           Sizes{4.99f, 72, 52}, Sizes{5.0f, 48, 28},
                                           Sizes{1.0f, 48, 28}, Sizes{2.21f, 72, 52}),
                         [](const auto& info) { return "Version" + test_support::CaseWords(std::to_string(info.param.version).substr(0, 4)); });

TEST(FileLayout, OlderProgramsFilesEndQuietlyBetweenBlocks) {
  const Le full = SampleFile({});
  for (int last = 17; last <= 32; ++last) {
    std::vector<std::uint8_t> cut(full.out.begin(), full.out.begin() + full.ends.at(last));
    SetupRecords s;
    s.trans_mode = -1;
    s.href = -2;
    const ReadOutcome out = Read(cut, &s);
    EXPECT_EQ(out.end, End::kEarly) << "after block " << last << ": " << out.problem;
    EXPECT_FALSE(out.analyzer_mismatch || out.sensor_mismatch || out.option_mismatch);
    EXPECT_EQ(s.trans_mode, last >= 23 ? 1 : -1) << last;
    EXPECT_EQ(s.href, last >= 31 ? 31001 : -2) << last;
  }
}

/// Where inside a block of several items an older program's file may end: after the
/// first `bytes` of block `block`.
struct QuietEnd {
  const char* name;
  int block;
  std::size_t bytes;
};

const QuietEnd kQuietEnds[] = {
    {"between the two external trigger records", 18, 16},
    {"after one scale of analog inputs 5 to 8", 25, 4},
    {"after the low ends of analog inputs 5 to 8", 25, 16},
    {"after seven scales of analog inputs 5 to 8", 25, 28},
    {"between the analog input switches", 26, 4},
    {"after the second current input", 27, 8},
    {"after the first output scale", 28, 4},
    {"after the low ends of the outputs", 28, 32},
    {"after the last but one output scale", 28, 60},
    {"after the first output value name", 29, 4 + 7},
    {"after seven output value names", 29, 7 * (4 + 7)},
    {"between the analog output switches", 30, 4},
    {"between the harmonic references", 31, 4},
};

TEST(FileLayout, OlderProgramsFilesEndQuietlyBetweenTheItemsOfABlock) {
  const Le full = SampleFile({});
  for (const QuietEnd& q : kQuietEnds) {
    const std::size_t length = full.ends.at(q.block - 1) + q.bytes;
    ASSERT_LT(length, full.ends.at(q.block)) << q.name;
    std::vector<std::uint8_t> cut(full.out.begin(), full.out.begin() + length);
    SetupRecords s, kept;
    s.xtrig_B.dh = kept.xtrig_B.dh = -1.0f;
    s.io.fs[7] = kept.io.fs[7] = -2.0f;
    s.io.o_fs[7] = kept.io.o_fs[7] = -3.0f;
    std::strcpy(s.io.o_val[7], "kept");
    s.io.o_flag2 = s.href_b = s.io.io_flag2 = s.shunt[3] = -4;
    const ReadOutcome out = Read(cut, &s);
    EXPECT_EQ(out.end, End::kEarly) << q.name << ": " << out.problem;
    // What the file holds is read; the item after the end keeps its value.
    EXPECT_EQ(s.xtrig_A.dh, 1.5f) << q.name;
    EXPECT_EQ(s.xtrig_B.dh, q.block > 18 ? 3.5f : -1.0f) << q.name;
    EXPECT_EQ(s.io.zero[4], q.block >= 25 ? 25000.0f : 0.0f) << q.name;
    EXPECT_EQ(s.io.fs[7], q.block > 25 ? 25007.0f : -2.0f) << q.name;
    EXPECT_EQ(s.io.io_flag2, q.block > 26 ? 0 : -4) << q.name;
    EXPECT_EQ(s.shunt[3], q.block > 27 ? 0 : -4) << q.name;
    EXPECT_EQ(s.io.o_fs[7], q.block > 28 ? 28015.0f : -3.0f) << q.name;
    EXPECT_STREQ(s.io.o_val[7], q.block > 29 ? " Prms:8" : "kept") << q.name;
    if (q.block == 29) {
      EXPECT_STREQ(s.io.o_val[0], " Prms:1") << q.name;
    }
    EXPECT_EQ(s.io.o_flag2, q.block > 30 ? 1 : -4) << q.name;
    EXPECT_EQ(s.href_b, q.block > 31 ? 31002 : -4) << q.name;
  }
  // Inside blocks 26 and 27 the entries end quietly too.
  std::vector<std::uint8_t> cut(full.out.begin(), full.out.begin() + full.ends.at(26) + 8);
  SetupRecords s;
  s.shunt = {9, 9, 9, 9};
  EXPECT_EQ(Read(cut, &s).end, End::kEarly);
  EXPECT_EQ(s.shunt[1], 0);
  EXPECT_EQ(s.shunt[2], 9);
}

// From block 33 on the rule differs: a file ending after block 33 or later counts as complete, and
// `condV8_read` tells how many whole condition records it had.
TEST(FileLayout, AShortConditionBlockKeepsTheRecordsItLacks) {
  const Le full = SampleFile({});
  struct Case {
    std::size_t length;
    int records;
  };
  // A condition record is seven words, 28 bytes, and eight of them make 224. Ten bytes fewer leave
  // 214, which is seven whole records and a rest; 28 * 3 + 5 leaves three and a rest. The rest is
  // dropped without touching a record.
  for (const Case c : {Case{full.ends.at(33), 0}, Case{full.ends.at(35), 0},
                       Case{full.ends.at(36) - 10, 7}, Case{full.ends.at(35) + 28 * 3 + 5, 3}}) {
    std::vector<std::uint8_t> cut(full.out.begin(), full.out.begin() + c.length);
    SetupRecords s;
    // No case reaches the eighth record, so this value has to survive all of them.
    s.condV8[7].src = -3;
    const ReadOutcome out = Read(cut, &s);
    EXPECT_EQ(out.end, End::kComplete) << c.length << ": " << out.problem;
    EXPECT_EQ(out.condV8_read, c.records) << c.length;
    EXPECT_EQ(s.condV8[7].src, -3);
  }
}

// Each cut takes just the last byte of a block, the narrowest miss there is. Together with the
// test of quiet ends this fixes the rule: an end between blocks may be accepted, an end inside a
// word or a text is not.
TEST(FileLayout, AFileEndingInsideABlockIsRefused) {
  const Le full = SampleFile({});
  for (const auto& [block, end] : full.ends) {
    if (block > 35) continue;  // the condition block has its own rule
    std::vector<std::uint8_t> cut(full.out.begin(), full.out.begin() + end - 1);
    SetupRecords s;
    const ReadOutcome out = Read(cut, &s);
    EXPECT_EQ(out.end, End::kRefused) << "inside block " << block;
    EXPECT_NE(out.problem.find("The file ends inside"), std::string::npos) << out.problem;
  }
}

/// Offsets of words inside the sample file, for the refusal cases.
std::size_t At(const Le& f, int block, std::size_t within) { return f.ends.at(block - 1) + within; }

// One way to spoil the sample and a piece of the message the refusal must then carry. `spoil`
// captures nothing, so a plain function pointer can hold it.
struct Refusal {
  const char* name;
  void (*spoil)(Le& f);
  const char* says;
};

const Refusal kRefusals[] = {
    {"label longer than its field",
     [](Le& f) { PutI(f.out, At(f, 16, 4), 20); }, "label of signal-list entry 1 (20)"},
    {"negative label length", [](Le& f) { PutI(f.out, At(f, 16, 4), -1); }, "is negative"},
    {"negative item count", [](Le& f) { PutI(f.out, At(f, 15, 0), -5); }, "signal-list count -5"},
    {"huge item count",
     [](Le& f) { PutI(f.out, At(f, 15, 0), 0x7fffffff); }, "signal-list count 2147483647"},
    {"item of no catalogue value", [](Le& f) { PutI(f.out, At(f, 16, 4 + 4 + 12), 5000); },
     "names the value 5000"},
    {"formula of negative length", [](Le& f) { PutI(f.out, At(f, 10, 0), -2); }, "formula"},
    {"formula longer than the file", [](Le& f) { PutI(f.out, At(f, 10, 0), 60000); },
     "ends inside the formula"},
    {"formula longer than its limit", [](Le& f) { PutI(f.out, At(f, 10, 0), 70000); },
     "larger than 65536"},
    {"command text longer than its field", [](Le& f) { PutI(f.out, At(f, 17, 0), 4096); },
     "command text (4096)"},
    {"command text without its end", [](Le& f) { f.out[f.ends.at(17) - 1] = 'x'; }, "no end"},
    {"output name longer than its field", [](Le& f) { PutI(f.out, At(f, 29, 0), 25); },
     "analog output 1 (25)"},
    {"interval not a number",
     [](Le& f) { PutF(f.out, At(f, 4, 4), std::numeric_limits<float>::quiet_NaN()); },
     "interval"},
    {"unterminated log file name",
     [](Le& f) { std::memset(f.out.data() + At(f, 4, 80), 'a', 260); }, "log file name"},
    {"unknown mode", [](Le& f) { PutI(f.out, At(f, 11, 0), 7); }, "measuring mode 7"},
    {"unknown model", [](Le& f) { PutI(f.out, At(f, 4, 464), 3); }, "model 3"},
    {"too many display channels", [](Le& f) { PutI(f.out, At(f, 12, 0), 18); }, "display"},
    {"too many measuring channels", [](Le& f) { PutI(f.out, At(f, 14, 0), 9); }, "measuring"},
    {"too many analog inputs", [](Le& f) { PutI(f.out, At(f, 13, 0), 9); }, "analog inputs"},
    {"negative description line count", [](Le& f) { PutI(f.out, At(f, 33, 0), -1); },
     "line count of the analyzer description"},
    {"description line of length 0", [](Le& f) { PutI(f.out, At(f, 33, 4), 0); }, "is 0"},
    {"description line longer than the file",
     [](Le& f) { PutI(f.out, At(f, 34, 4), 1000); }, "ends inside line 1 of the sensor"},
    {"option count too large", [](Le& f) { PutI(f.out, At(f, 35, 0), 65); }, "option count"},
    {"label with a zero byte inside", [](Le& f) { f.out[At(f, 16, 4 + 4 + 2)] = 0; },
     "label of signal-list entry 1 holds a zero byte"},
    {"formula with a zero byte inside", [](Le& f) { f.out[At(f, 10, 4 + 1)] = 0; },
     "formula holds a zero byte"},
    {"output name with a zero byte inside", [](Le& f) { f.out[At(f, 29, 4 + 3)] = 0; },
     "value name of analog output 1 holds a zero byte"},
    {"command text with a zero byte inside", [](Le& f) { f.out[At(f, 17, 4 + 6)] = 0; },
     "command text holds a zero byte"},
    {"model line without its terminator", [](Le& f) { f.out[At(f, 33, 4 + 4 + 5)] = 'A'; },
     "end of line 1 of the analyzer description is not a zero byte"},
    {"sensor line with a zero byte inside", [](Le& f) { f.out[At(f, 34, 4 + 4 + 2)] = 0; },
     "1 of the sensor description holds a zero byte"},
};

TEST(FileLayout, FilesThatAreNotSoundAreRefusedWithTheReason) {
  for (const Refusal& r : kRefusals) {
    // Built anew for each case, so that the damage of one does not hide the next.
    Le f = SampleFile({});
    r.spoil(f);
    SetupRecords s;
    const ReadOutcome out = Read(f.out, &s);
    EXPECT_EQ(out.end, End::kRefused) << r.name;
    EXPECT_NE(out.problem.find(r.says), std::string::npos) << r.name << ": " << out.problem;
  }
}

// The older format cuts the acquisition record to 368 bytes and the block 8 record to 12, and it
// ends with one extra word, the divider, in place of the description and condition blocks.
TEST(FileLayout, TheOlderFormatCarriesTheDividerOfGroupB) {
  SetupRecords s;
  // Model and version lie at offsets 464 and 468, beyond what the older record holds. The values
  // here differ from the sample's 1 and 2.21, so a reader going too far would be noticed.
  s.as_param.model = 2;
  s.as_param.version = 9.0f;
  s.condV8[0].src = -4;
  const ReadOutcome out = Read(SampleFile({.older = true}).out, &s, Format::kOlder);
  ASSERT_EQ(out.end, End::kComplete) << out.problem;
  EXPECT_FALSE(out.analyzer_mismatch || out.sensor_mismatch || out.option_mismatch);
  EXPECT_EQ(s.fdiv_2, 33333);
  // The short record stops before `fdiv_b`, so the value has to be carried over from the divider
  // at the end of the file.
  EXPECT_EQ(s.meas_paramH100.fdiv_b, 33333);
  EXPECT_EQ(s.meas_paramH100.coupl_b, 0) << "the old record is three fields long";
  EXPECT_EQ(s.meas_paramH100.fdiv_a, 8002);
  // The stamp in memory is 9.0 and no stamp comes from the file. In the current format 5.0 already
  // means the 48-byte record, so the length must not be taken from the version here.
  EXPECT_EQ(s.meas_param0.trgt_b, 5017) << "always the long normal-mode record";
  EXPECT_EQ(s.as_param.model, 2) << "beyond the older format's 368 bytes";
  EXPECT_EQ(s.as_param.version, 9.0f);
  EXPECT_EQ(s.as_param.interval, 1.23f);
  EXPECT_EQ(s.meas_paramTrans.wire, 32025);
  EXPECT_EQ(s.condV8[0].src, -4);
}

// The carry-over to `fdiv_b` belongs to the older format alone. A divider still in memory from an
// earlier load must not displace the value a current file brings.
TEST(FileLayout, TheCurrentFormatKeepsItsOwnDividerOfGroupB) {
  SetupRecords s;
  s.fdiv_2 = 3;  // as a ".kcf" loaded earlier left it
  ASSERT_EQ(Read(SampleFile({}).out, &s).end, End::kComplete);
  EXPECT_EQ(s.meas_paramH100.fdiv_b, 8005);
}

// A description of the analyzer now connected and the flags that reading the sample against it
// should raise.
struct Mismatch {
  const char* name;
  Description now;
  bool analyzer, sensor, option;
};

// The three parts are compared by different rules. Of the identity lines, a changed serial number
// or firmware is accepted but a changed model is not. Sensors are compared only as far as both
// lists go, so one line against four matches when that line agrees. Options must agree in number
// as well as in value.
TEST(FileLayout, TheDescriptionIsComparedWithTheStartPage) {
  const Description same = Varo4();
  // `none` stays empty: no identity and no options are mismatches, while an empty sensor list has
  // no line that could differ.
  Description serial = same, model = same, sensor = same, fewer = same, options = same,
              count = same, none;
  serial.identity[2] = "99999";
  serial.identity[3] = "2.00";
  model.identity[0] = "VARO8";
  sensor.sensors[3] = "Clamp 5 A";
  fewer.sensors.resize(1);
  options.options[1] = 1;
  count.options.push_back(0);
  const Mismatch cases[] = {
      {"the same analyzer", same, false, false, false},
      {"another serial number and firmware", serial, false, false, false},
      {"another model", model, true, false, false},
      {"another sensor", sensor, false, true, false},
      {"fewer sensor lines", fewer, false, false, false},
      {"another option", options, false, false, true},
      {"more options", count, false, false, true},
      {"no analyzer described", none, true, false, true},
  };
  for (const Mismatch& m : cases) {
    SetupRecords s;
    const ReadOutcome out = Read(SampleFile({}).out, &s, Format::kCurrent, m.now);
    // A mismatch is reported through the flags only; the file is still read to its end.
    ASSERT_EQ(out.end, End::kComplete) << m.name;
    EXPECT_EQ(out.analyzer_mismatch, m.analyzer) << m.name;
    EXPECT_EQ(out.sensor_mismatch, m.sensor) << m.name;
    EXPECT_EQ(out.option_mismatch, m.option) << m.name;
  }
}

struct Unlabelled {
  const char* name;
  bool file_lines;       // the file describes its analyzer
  int file_model, program_model;
  bool start_page_lines;  // the start page describes the analyzer now
  bool analyzer;
};

TEST(FileLayout, AFileWithoutIdentityLinesIsComparedByItsModel) {
  const Unlabelled cases[] = {
      {"no lines, the same model", false, 1, 1, true, false},
      {"no lines on either side", false, 1, 1, false, false},
      {"no lines, another model", false, 2, 1, true, true},
      {"lines, none on the start page", true, 1, 1, false, true},
  };
  for (const Unlabelled& u : cases) {
    SetupRecords x;
    ASSERT_EQ(Read(SampleFile({}).out, &x).end, End::kComplete);
    if (!u.file_lines) x.description.identity.clear();
    x.as_param.model = u.file_model;
    Description now = Varo4();
    if (!u.start_page_lines) now.identity.clear();
    SetupRecords s;
    s.as_param.model = u.program_model;
    const ReadOutcome out = Read(SetupImage(x), &s, Format::kCurrent, now);
    ASSERT_EQ(out.end, End::kComplete) << u.name << ": " << out.problem;
    EXPECT_EQ(out.analyzer_mismatch, u.analyzer) << u.name;
    EXPECT_FALSE(out.sensor_mismatch || out.option_mismatch) << u.name;
  }
}

// Intervals are cut down, not rounded, so 2.999 becomes 2.99. Anything under 0.05 becomes 0, as do
// negative values: 0.049 gives 0 and not 0.04. Drift is the danger: the float nearest to 0.53 lies
// slightly below it, and a plain cut of its hundredfold value would give 0.52.
TEST(FileLayout, TheIntervalIsCleanedToHundredthsWithoutDrift) {
  const std::pair<float, float> cases[] = {
      {0.53f, 0.53f}, {0.049f, 0.0f},  {1.239f, 1.23f}, {0.05f, 0.05f},  {2.999f, 2.99f},
      {0.0f, 0.0f},   {-1.0f, 0.0f},   {100.07f, 100.07f}, {0.1f, 0.1f}, {59.99f, 59.99f},
  };
  for (auto [stored, loaded] : cases) EXPECT_EQ(CleanInterval(stored), loaded) << stored;
  // Every value already at hundredths, up to an hour, comes back unchanged.
  for (int h = 5; h <= 360000; ++h) {
    // The division is done in double and rounded once, which gives the same float as writing the
    // decimal number in the source.
    const float v = static_cast<float>(h / 100.0);
    // An assertion that stops, since a wrong rule could otherwise fail hundreds of thousands of
    // times.
    ASSERT_EQ(CleanInterval(v), v) << h;
    // Saving and loading again and again must not make the interval creep down.
    ASSERT_EQ(CleanInterval(CleanInterval(v)), v) << h;
  }
}

}  // namespace
}  // namespace setupfile
