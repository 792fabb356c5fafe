// The inputs kept from fuzzing the readers, replayed with the fuzz target's rule: an
// accepted file saves and reads back to the same bytes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "setupfile/setup_image.h"

namespace setupfile {
namespace {

namespace fs = std::filesystem;

// The first byte of a kept input is not part of the file: its lowest bit chooses the format, and
// the rest goes to the reader. Both outcomes are valid, but a refusal has to give a reason and an
// accepted input has to survive a save.
TEST(FuzzCases, EveryKeptInputIsReadSafelyAndSavesBackTheSame) {
  const Description now{{"VARO4", "Maker", "12345", "1.02"},
                        {"No clamp", "Clamp 100 A", "No clamp", "No clamp"},
                        {1, 0, 1}};
  int cases = 0;
  for (const auto& entry : fs::directory_iterator(QUENDA_SETUPFILE_CASES)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), {});
    // The format choice below reads the first byte, so an empty input must stop here.
    ASSERT_FALSE(data.empty()) << entry.path();
    ++cases;
    const Format format = data[0] & 1 ? Format::kOlder : Format::kCurrent;
    SetupRecords loaded;
    const ReadOutcome out =
        ReadSetup(std::span(data).subspan(1), format, now, &loaded);
    if (out.end == ReadOutcome::End::kRefused) {
      EXPECT_FALSE(out.problem.empty()) << entry.path();
      continue;
    }
    const std::vector<std::uint8_t> saved = SetupImage(loaded);
    SetupRecords again;
    // The writer produces the current format, whatever format the input had. Even an input that
    // ended early must now read as complete.
    EXPECT_EQ(ReadSetup(saved, Format::kCurrent, loaded.description, &again).end,
              ReadOutcome::End::kComplete)
        << entry.path();
    EXPECT_EQ(SetupImage(again), saved) << entry.path();
  }
  // An empty directory would otherwise pass without testing anything.
  EXPECT_GT(cases, 0);
}

TEST(FuzzCases, AFormulaAtItsLimitWithoutItsLineBreakSavesAgain) {
  SetupRecords s;
  s.mode = 0, s.chan_num = 1, s.rchan_num = 1;
  std::vector<std::uint8_t> bytes = SetupImage(s);
  // The formula's count sits after the records before it; put a long formula there.
  const std::size_t at = 20 + 32 + 1488 + 48 + 24 + 12 + 28 + 96;  // short records: version 0
  ASSERT_EQ(state::LittleWord(bytes.data() + at), 0u);
  const std::string formula(kFormulaMax, 'a');
  bytes[at] = static_cast<std::uint8_t>(kFormulaMax & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>(kFormulaMax >> 8);
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4), formula.begin(), formula.end());
  SetupRecords loaded;
  ASSERT_EQ(ReadSetup(bytes, Format::kCurrent, {}, &loaded).end, ReadOutcome::End::kComplete);
  EXPECT_EQ(loaded.formula, formula + "\n") << "with the line break a save writes";
  SetupRecords again;
  EXPECT_EQ(ReadSetup(SetupImage(loaded), Format::kCurrent, {}, &again).end,
            ReadOutcome::End::kComplete);
  EXPECT_EQ(again.formula, formula + "\n");
}

}  // namespace
}  // namespace setupfile
