/*
 * Checks the decoding of comma-separated range lists into labelled values, the ranges derived for
 * a current clamp, and the unit strings chosen for a current input. The tests share no state; the
 * decoding cases form a table whose row name is printed on failure.
 */
#include "config/ranges.h"

#include <gtest/gtest.h>

namespace config {
namespace {

TEST(Ranges, DecodeRangeLists) {
  struct Case {
    const char* name;
    const char* list;
    int channel;
    const char *unit, *small;
    // The label is scaled but the value is not: 0.15 is shown as "150.000000 mA" and stays 0.15.
    // Values from 1 upwards keep the plain unit.
    std::vector<RangeItem> want;
  } cases[] = {
      {"milliamps", "3,0.15,0.3,0.6\n", 0, " A", " mA",
       {{"150.000000 mA", 0.15}, {"300.000000 mA", 0.3}, {"600.000000 mA", 0.6}}},
      {"second line", "1,5\n2,1,1000\n", 1, " V", " mV",
       {{"1.000000 V", 1}, {"1000.000000 V", 1000}}},
      {"missing line gives the last one", "1,5\n2,0.5,2\n", 5, " A", " mA",
       {{"500.000000 mA", 0.5}, {"2.000000 A", 2}}},
      {"no terminated line: the whole list", "1,3", 2, " V", " mV", {{"3.000000 V", 3}}},
      {"sensor units", "2,0.5,10\n", 0, "", "m", {{"500.000000m", 0.5}, {"10.000000", 10}}},
      {"empty list", "", 0, " A", " mA", {}},
      {"count larger than the values", "4,1,2\n", 0, " A", " mA",
       {{"1.000000 A", 1}, {"2.000000 A", 2}}},
      {"exponent form", "1,1e-3\n", 0, " A", " mA", {{"1.000000 mA", 0.001}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeRangeList(c.list, c.channel, c.unit, c.small), c.want) << c.name;
  }
}

TEST(Ranges, CountIsLimitedToNineteen) {
  // The first field is the count, so 25 values are announced and present; the list is cut after
  // the nineteenth, whose value is 19.
  std::string line = "25";
  for (int i = 1; i <= 25; ++i) line += "," + std::to_string(i);
  auto items = DecodeRangeList(line + "\n", 0, " V", " mV");
  ASSERT_EQ(items.size(), 19u);
  EXPECT_EQ(items.back().value, 19);
}

// The lowest range is nominal / 32 and each next one doubles: 20 / 32 = 0.625, then 1.25 up to 20.
TEST(Ranges, ClampRangesAreNominalOver32To1) {
  std::vector<std::string> want20 = {"625.000000 mA", "1.250000 A", "2.500000 A",
                                     "5.000000 A",    "10.000000 A", "20.000000 A"};
  auto r = ClampRanges(20);
  ASSERT_EQ(r.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(r[i].label, want20[i]);
  EXPECT_DOUBLE_EQ(r[0].value, 0.625);
  auto big = ClampRanges(1000);
  EXPECT_EQ(big.front().label, "31.250000 A");
  EXPECT_EQ(big.back().label, "1000.000000 A");
}

TEST(Ranges, UnknownExternalSensorsUseSensorUnits) {
  EXPECT_EQ(CurrentUnits(1, "Unknown sensor").unit, "");
  EXPECT_EQ(CurrentUnits(1, "Unknown sensor").small_unit, "m");
  EXPECT_EQ(CurrentUnits(1, "Clamp 20 A").unit, " A");
  EXPECT_EQ(CurrentUnits(0, "Unknown").small_unit, " mA");
  EXPECT_EQ(CurrentUnits(2, "Unknown").unit, " A");
}

}  // namespace
}  // namespace config
