// The program's own writer and reader: everything written comes back, for the set-up
// of each model, and files of earlier versions leave what they lack untouched.

#include <gtest/gtest.h>

#include <cstring>

#include "setupfile/setup_image.h"
#include "tests/support/case_name.h"

namespace setupfile {
namespace {

/// Fills every word of a record with its own value, counting on from `*next`.
template <class Rec>
void Fill(Rec* rec, int32_t* next) {
  // The record is filled through its byte image, so no field has to be named and a field added
  // later gets a value too. Float fields receive the bit pattern of an integer; that is enough
  // here, since the comparison is by bytes.
  std::array<std::uint8_t, sizeof(Rec)> image{};
  for (std::size_t i = 0; i + 4 <= image.size(); i += 4) {
    const int32_t v = (*next)++;
    std::memcpy(image.data() + i, &v, 4);
  }
  state::Serialise(image, rec);
}

/// A set-up of `model` with no two words alike, texts and lists included.
SetupRecords Filled(int model) {
  const int channels = model == 0 ? 1 : model == 1 ? 4 : 8;
  int32_t n = 100;
  SetupRecords s;
  Fill(&s.iface, &n);
  Fill(&s.as_param, &n);
  std::memset(s.as_param.tail, 0xA5, sizeof s.as_param.tail);
  state::SetFileName(&s.as_param, "C:\\runs\\day 3.txt");
  s.as_param.interval = 0.53f;
  s.as_param.version = 2.21f;
  s.as_param.mode = 3;
  s.as_param.model = model;
  for (auto* rec : {&s.meas_param0, &s.meas_param0_slave}) Fill(rec, &n);
  Fill(&s.meas_paramCE, &n);
  Fill(&s.meas_paramCE_FL, &n);
  for (auto* rec : {&s.meas_paramH100, &s.meas_paramH100_slave}) Fill(rec, &n);
  for (state::ChRange& r : s.ch_range) Fill(&r, &n);
  for (state::CondV8& r : s.condV8) Fill(&r, &n);
  Fill(&s.xtrig_A, &n);
  Fill(&s.xtrig_B, &n);
  Fill(&s.meas_paramTrans, &n);
  for (int i = 0; i < state::kAnalogPorts; ++i) {
    s.io.zero[i] = static_cast<float>(n++), s.io.fs[i] = static_cast<float>(n++);
    s.io.o_zero[i] = static_cast<float>(n++), s.io.o_fs[i] = static_cast<float>(n++);
    std::snprintf(s.io.o_val[i], state::kOValSize, "value name of output %d", i + 1);
  }
  s.io.io_flag1 = n++, s.io.io_flag2 = n++, s.io.o_flag1 = n++, s.io.o_flag2 = n++;
  s.formula = "Utrms1*Itrms1\nP1/2\n";
  s.mode = 3;
  s.chan_num = model == 0 ? 1 : model == 1 ? 14 : 17;
  s.ai_number = 8;
  s.rchan_num = channels;
  s.items = {{"Uharm1-1\x1bp80c2", 10, true}, {"Uharm1-2", 10, false}, {"Ithd1", 3, false}};
  s.command_text = "HUAM1? (1:2);ITHD1?";
  s.sample = n++, s.trans_mode = n++, s.len = n++;
  for (std::size_t i = 0; i < kLogicSize; ++i) s.logic[i] = static_cast<std::uint8_t>(i + 1);
  s.extended = {static_cast<float>(n++), static_cast<float>(n++), n++, n++,
                static_cast<float>(n++), n++};
  s.wbuf.signal_mask = n++;
  s.wbuf.frequency = static_cast<float>(n++);
  for (int32_t& w : s.wbuf.window) w = n++;
  for (auto& v : s.shunt) v = n++;
  for (auto& v : s.u_shunt) v = n++;
  s.href = n++, s.href_b = n++, s.href_s = n++, s.href_s_b = n++;
  s.clamp_ranges = {1, 0, 1, 1};
  s.clamp = {40.0f, 5.0f, 2000.0f, static_cast<float>(n++)};
  s.description.identity = {model == 2 ? "VARO8" : "VARO4", "Maker", "4711", "2.01"};
  for (int k = 0; k < channels && model != 0; ++k)
    s.description.sensors.push_back("Clamp " + std::to_string(k + 1));
  s.description.options = {1, 0, 0, 1, 1, 0, 1, 1};
  return s;
}

/// Everything a SetupRecords holds, as the file would write it: equal images, equal set-ups.
void ExpectSame(const SetupRecords& a, const SetupRecords& b) {
  // The formula is not compared on its own: the loaded one lacks its last line break, yet the
  // writer gives the same bytes for both.
  EXPECT_EQ(SetupImage(a), SetupImage(b));
  EXPECT_EQ(state::ByteImage(a.as_param), state::ByteImage(b.as_param));
  EXPECT_EQ(a.items.size(), b.items.size());
  // Both sizes bound the loop because the size check above does not stop the test.
  for (std::size_t i = 0; i < a.items.size() && i < b.items.size(); ++i) {
    EXPECT_EQ(a.items[i].text, b.items[i].text);
    EXPECT_EQ(a.items[i].value, b.items[i].value);
    EXPECT_EQ(a.items[i].checked, b.items[i].checked);
  }
  EXPECT_EQ(a.description.identity, b.description.identity);
  EXPECT_EQ(a.description.sensors, b.description.sensors);
  EXPECT_EQ(a.description.options, b.description.options);
}

class Models : public ::testing::TestWithParam<int> {};

TEST_P(Models, EveryRecordAndSectionComesBack) {
  const SetupRecords saved = Filled(GetParam());
  SetupRecords loaded;  // the program's records before: all defaults
  const ReadOutcome out = ReadSetup(SetupImage(saved), Format::kCurrent, saved.description, &loaded);
  ASSERT_EQ(out.end, ReadOutcome::End::kComplete) << out.problem;
  EXPECT_FALSE(out.analyzer_mismatch || out.sensor_mismatch || out.option_mismatch);
  EXPECT_EQ(out.condV8_read, 8);
  EXPECT_EQ(loaded.formula, "Utrms1*Itrms1\nP1/2\n") << "as the file stores it";
  EXPECT_EQ(loaded.as_param.interval, 0.53f);
  ExpectSame(saved, loaded);
}

INSTANTIATE_TEST_SUITE_P(Varo, Models, ::testing::Values(0, 1, 2),
                         [](const auto& info) { return std::string(info.param == 0 ? "VARO1" : info.param == 1 ? "VARO4" : "VARO8"); });

TEST(Image, AFileOfAnEarlierVersionLeavesTheSecondPairAsItWas) {
  const SetupRecords saved = Filled(2);
  std::vector<std::uint8_t> bytes = SetupImage(saved);
  bytes.resize(bytes.size() - kSecondPairSize - kClampChoicesSize);
  SetupRecords loaded;
  loaded.href_s = -1;
  loaded.u_shunt[7] = -2;
  loaded.ch_range[4].u_scale = -3.0f;
  loaded.clamp_ranges = {1, 1, 1, 1};
  const ReadOutcome out = ReadSetup(bytes, Format::kCurrent, saved.description, &loaded);
  ASSERT_EQ(out.end, ReadOutcome::End::kComplete) << out.problem;
  EXPECT_EQ(loaded.href_s, -1);
  EXPECT_EQ(loaded.u_shunt[7], -2);
  EXPECT_EQ(loaded.ch_range[4].u_scale, -3.0f);
  EXPECT_EQ(loaded.ch_range[3].u_scale, saved.ch_range[3].u_scale);
  EXPECT_EQ(loaded.clamp_ranges, (std::array<int32_t, 4>{0, 0, 0, 0})) << "the inputs' own ranges";
}

TEST(Image, AFileWithoutTheClampChoicesHasTheInputsOwnRanges) {
  const SetupRecords saved = Filled(2);
  std::vector<std::uint8_t> bytes = SetupImage(saved);
  bytes.resize(bytes.size() - kClampChoicesSize);
  SetupRecords loaded;
  loaded.clamp_ranges = {1, 1, 1, 1};
  loaded.clamp = {9.0f, 9.0f, 9.0f, 9.0f};
  const ReadOutcome out = ReadSetup(bytes, Format::kCurrent, saved.description, &loaded);
  ASSERT_EQ(out.end, ReadOutcome::End::kComplete) << out.problem;
  EXPECT_EQ(loaded.href_s_b, saved.href_s_b) << "the second pair is read";
  EXPECT_EQ(loaded.clamp_ranges, (std::array<int32_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(loaded.clamp[0], 9.0f);
}

TEST(Image, AFileCutInsideTheBlockAfterTheConditionRecordsIsRefused) {
  const SetupRecords saved = Filled(2);
  const std::size_t whole = SetupImage(saved).size();
  for (std::size_t cut : {std::size_t{4}, kClampChoicesSize - 4, kClampChoicesSize + 4,
                          kClampChoicesSize + kSecondPairSize - 4}) {
    std::vector<std::uint8_t> bytes = SetupImage(saved);
    bytes.resize(whole - cut);
    SetupRecords loaded;
    EXPECT_EQ(ReadSetup(bytes, Format::kCurrent, saved.description, &loaded).end,
              ReadOutcome::End::kRefused)
        << cut << " bytes short";
  }
}

TEST(Image, AnOldVersionStampWritesTheShortRecords) {
  SetupRecords saved = Filled(1);
  saved.as_param.version = 1.5f;
  // The two set-ups differ in the stamp alone, so the difference in size is 24 + 24 = 48 bytes. It
  // is one short record of each kind; the second pair's copies keep their length.
  const std::size_t shorter = SetupImage(Filled(1)).size() - SetupImage(saved).size();
  EXPECT_EQ(shorter, (72u - 48u) + (52u - 28u));
  SetupRecords loaded;
  ASSERT_EQ(ReadSetup(SetupImage(saved), Format::kCurrent, saved.description, &loaded).end,
            ReadOutcome::End::kComplete);
  // `scpl_b` lies within the first 48 bytes and `trga_a` is the first field after them.
  EXPECT_EQ(loaded.meas_param0.scpl_b, saved.meas_param0.scpl_b);
  EXPECT_EQ(loaded.meas_param0.trga_a, 0) << "not carried by a short record";
  // The last check reaches into the second pair, behind both short records, so writer and reader
  // agree on the lengths.
  EXPECT_EQ(loaded.href_s_b, saved.href_s_b);
}

}  // namespace
}  // namespace setupfile
