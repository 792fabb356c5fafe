// Date and time words, number lists, range checks, the function table and the
// in-memory block parser: everything that needs no session.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/clock.h"
#include "driver/date_time.h"
#include "driver/ortellVAROX.h"
#include "tests/driver/scripted_peer.h"

namespace driver {
namespace {

// Each hex digit of the word is shown as it stands. A date takes the top four digits as year, then
// month and day, and prints them backwards; a time takes the top three bytes in order. Every word
// is tried as both, so 0x20261217 gives 17-12-2026 and 20:26:12.
TEST(DateTimeWords, TextShowsPackedDigits) {
  struct Case {
    std::uint32_t word;
    const char* date;
    const char* time;
  } cases[] = {
      {0x20261217u, "17-12-2026", "20:26:12"},
      {0x14253000u, "00-30-1425", "14:25:30"},
      {0x00010203u, "03-02-0001", "00:01:02"},
      {0x00000000u, "00-00-0000", "00:00:00"},
      // Not decimal: still bounded to the fixed width.
      {0xFFFFFFFFu, "ff-ff-ffff", "ff:ff:ff"},
      {0xA5B6C7D8u, "d8-c7-a5b6", "a5:b6:c7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    // Both forms are checked against the same text: the one that returns a string and the one that
    // fills a fixed buffer.
    EXPECT_EQ(LongVARO2Date(c.word), c.date);
    EXPECT_EQ(LongVARO2Time(c.word), c.time);
    char date[kDateTextSize];
    char time[kTimeTextSize];
    LongVARO2Date(date, c.word);
    LongVARO2Time(time, c.word);
    EXPECT_STREQ(date, c.date);
    EXPECT_STREQ(time, c.time);
  }
}

// The result is -1, 0 or 1 as the word lies before, at or after the given fields. The same three
// numbers go to both functions: 20, 26, 12 equals the time in 0x20261217, but as a date the year
// 2026 is later than 20, hence 1 and 0.
TEST(DateTimeWords, CompareDecodesDecimalFields) {
  struct Case {
    std::uint32_t word;
    int a, b, c;
    int date, time;
  } cases[] = {
      {0x20261217u, 2026, 12, 18, -1, -1},
      {0x20261217u, 2026, 12, 17, 0, -1},
      {0x20261217u, 2025, 12, 31, 1, -1},
      {0x20261217u, 2027, 1, 1, -1, -1},
      {0x20261217u, 20, 26, 12, 1, 0},
      // Year decides before month and day; 0x10 is ten, not sixteen.
      {0x20251001u, 2025, 9, 30, 1, -1},
      {0x20251001u, 20, 25, 9, 1, 1},
      {0x14253000u, 14, 25, 30, 1, 0},
      {0x14253000u, 14, 25, 31, 1, -1},
      {0x14253000u, 14, 26, 0, 1, -1},
      {0x14253000u, 13, 59, 59, 1, 1},
      {0x09595900u, 10, 0, 0, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.word << std::dec << " " << c.a << " " << c.b << " " << c.c);
    EXPECT_EQ(CompareDate(c.word, c.a, c.b, c.c), c.date);
    EXPECT_EQ(CompareTime(c.word, c.a, c.b, c.c), c.time);
  }
}

// The count says how many items to parse, whatever the text holds. In "12.5" with count 2 there is
// no separator, so the second item starts at position 1 and reads "2.5". The same return to
// position 1 gives 0.0 in the row with the distant separator.
TEST(NumberList, ParsesItemsAndNoValueWords) {
  struct Case {
    std::string text;
    int count;
    ViStatus status;
    // Holds only the items worth checking; after a failure that is the part parsed before it.
    std::vector<double> values;
  } cases[] = {
      {"1.5;-2;3E2", 3, VI_SUCCESS, {1.5, -2.0, 300.0}},
      {" +4.25; 7", 2, VI_SUCCESS, {4.25, 7.0}},
      {std::string("\xFF\xFF\xFF\x7F;2.5", 8), 2, VI_SUCCESS, {0.0, 2.5}},
      {"1;abc;3", 3, kNotANumberItem, {1.0}},
      // Past the last item the scan goes back to position 1, which here is a separator.
      {"1;2", 3, kNotANumberItem, {1.0, 2.0}},
      {"12.5", 2, VI_SUCCESS, {12.5, 2.5}},
      // A separator further away than 13 characters is not seen.
      {"1.00000000000000;2", 2, VI_SUCCESS, {1.0, 0.0}},
      {"", 1, kNotANumberItem, {}},
      {"5", 0, VI_SUCCESS, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The filler -99 tells a slot that was never written from a parsed 0.0.
    std::vector<double> out(8, -99.0);
    EXPECT_EQ(VAROX_string_to_array(c.text.c_str(), c.count, out.data()), c.status);
    for (std::size_t i = 0; i < c.values.size(); ++i) EXPECT_DOUBLE_EQ(out[i], c.values[i]) << "item " << i;
  }
}

TEST(NumberList, NeverReadsPastTheText) {
  // An exact-size heap copy: ASan reports any read beyond the terminator. Only four
  // whole items succeed; a text that runs out first is an item that is not a number.
  const struct {
    // The rows with three raw bytes are one short of the four-byte no-value word, so looking for
    // the fourth must stop at the terminator.
    const char* text;
    ViStatus status;
  } cases[] = {{"\xFF\xFF\x7F", kNotANumberItem}, {"1;", kNotANumberItem},
               {";", kNotANumberItem},            {"-", kNotANumberItem},
               {"1e", kNotANumberItem},           {"\xFF\xFF\xFF", kNotANumberItem},
               {"1;2;3;4", VI_SUCCESS}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The terminator is copied too, as the parser needs it to find the end.
    const std::size_t n = std::strlen(c.text) + 1;
    std::vector<char> copy(c.text, c.text + n);
    double out[4] = {};
    EXPECT_EQ(VAROX_string_to_array(copy.data(), 4, out), c.status);
  }
}

// Both limits belong to the range: 0 and 1 pass for 0 to 1, while -1 and 5 do not.
TEST(RangeChecks, OutsideIsOne) {
  EXPECT_EQ(VAROX_invalidViInt16Range(5, 0, 1), 1);
  EXPECT_EQ(VAROX_invalidViInt16Range(1, 0, 1), 0);
  EXPECT_EQ(VAROX_invalidViInt16Range(0, 0, 1), 0);
  EXPECT_EQ(VAROX_invalidViInt16Range(-1, 0, 1), 1);
  EXPECT_EQ(VAROX_invalidViBooleanRange(1), 0);
  EXPECT_EQ(VAROX_invalidViBooleanRange(0), 0);
  EXPECT_EQ(VAROX_invalidViBooleanRange(2), 1);
  EXPECT_EQ(VAROX_invalidViInt32Range(115201, 1200, 115200), 1);
  EXPECT_EQ(VAROX_invalidViInt32Range(1200, 1200, 115200), 0);
  EXPECT_EQ(VAROX_invalidViUInt16Range(65535, 0, 65534), 1);
  EXPECT_EQ(VAROX_invalidViUInt32Range(0, 1, 2), 1);
  EXPECT_EQ(VAROX_invalidViReal32Range(0.5f, 0.0f, 1.0f), 0);
  EXPECT_EQ(VAROX_invalidViReal64Range(1.0000001, 0.0, 1.0), 1);
  // NaN compares false with everything, so testing only for below or above would let it through;
  // it has to count as outside.
  EXPECT_EQ(VAROX_invalidViReal64Range(std::numeric_limits<double>::quiet_NaN(), 0.0, 1.0), 1);
}

TEST(FunctionTable, FilledBySetupOnly) {
  base::FakeClock clock;
  ortellVAROX driver(clock);
  // Before the setup call even a valid index gives null, so callers must run the setup first.
  EXPECT_EQ(driver.FunctionQuery(0), nullptr);
  driver.ortellVAROX_setup_arrays();
  struct Case {
    int index;
    // Null marks an index that must be refused: -1 and 42 lie just outside 0 to 41.
    const char* query;
  } cases[] = {{0, "UAC?"}, {3, "UTRMS?"}, {12, "ITRMS?"}, {18, "EP?"}, {29, "FREQ?"},
               {30, "P?"},  {36, "PHI?"},  {40, "CYCL?"},  {41, "DIST?"}, {-1, nullptr}, {42, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    if (c.query == nullptr)
      EXPECT_EQ(driver.FunctionQuery(c.index), nullptr);
    else
      EXPECT_STREQ(driver.FunctionQuery(c.index), c.query);
  }
}

using driver_test::Block;

// Success returns the bytes consumed, headers and line feed included, while count holds data bytes
// only. Two blocks take 3 + 4 and 3 + 8 bytes plus the line feed, 19 in all, and store 12. With
// capacity 8, the first block leaves room for 4, so the second is refused and the first stays
// stored.
TEST(MemoryBlocks, ParsesAndRejectsAsTheReaders) {
  // The length is given because the text begins with zero bytes, which would otherwise end it at
  // once.
  const std::string one("\x00\x00\x80\x3F", 4);  // 1.0f
  const std::string eight("ABCDEFGH");
  struct Case {
    const char* name;
    std::string text;
    int capacity;
    ViInt32 result;  // bytes consumed, or the code
    std::string stored;
  } cases[] = {
      {"one real", Block(one) + "\n", 16, 8, one},
      {"two blocks", Block(one) + Block(eight) + "\n", 16, 19, one + eight},
      {"capacity exactly filled", Block(one) + Block(eight) + "\n", 12, 19, one + eight},
      {"longer than the room left", Block(one) + Block(eight) + "\n", 8, kBlockTooLong, one},
      {"plain text", "1\n", 16, kNoBlockStart, ""},
      {"garbage before the block", "xx" + Block(one) + "\n", 16, kNoBlockStart, ""},
      {"digit count 0", "#0\n", 16, kBadDigitCount, ""},
      {"digit count not a digit", "#A4abcd\n", 16, kBadDigitCount, ""},
      {"length not decimal", "#2x4abcd\n", 16, kBadDigitCount, ""},
      {"two-digit length", "#210" + std::string(10, 'z') + "\n", 16, 15, std::string(10, 'z')},
      {"shorter than announced", "#18abc", 16, kShortBlock, "abc"},
      {"length digits cut", "#3" "12", 16, kShortBlock, ""},
      {"no line feed", Block(one), 16, kNoByte, one},
      {"empty", "", 16, kNoByte, ""},
      {"empty block", "#10\n", 16, 4, ""},
      {"nine digits", "#9999999999\n", 16, kBlockTooLong, ""},
      {"bytes after the line feed stay", Block(one) + "\n#14zzzz\n", 16, 8, one},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ViByte> text(c.text.begin(), c.text.end());
    // One guard byte follows the capacity, and its value must survive every case.
    std::vector<ViByte> buf(static_cast<std::size_t>(c.capacity) + 1, 0xEE);
    ViInt32 count = -1;
    const ViInt32 result =
        ReadDataFromBuffer(text.data(), static_cast<ViInt32>(text.size()), buf.data(), c.capacity, &count);
    EXPECT_EQ(result, c.result);
    // The count is checked on failures too: "#18abc" announces 8 bytes, delivers 3 and must report
    // those 3.
    EXPECT_EQ(count, static_cast<ViInt32>(c.stored.size()));
    EXPECT_EQ(std::string(buf.begin(), buf.begin() + count), c.stored);
    EXPECT_EQ(buf[static_cast<std::size_t>(c.capacity)], 0xEE) << "wrote past the capacity";
  }
}

}  // namespace
}  // namespace driver
