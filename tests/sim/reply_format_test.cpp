// Reply encoding: definite-length blocks, packed date and time words, text numbers.

#include <gtest/gtest.h>

#include <clocale>

#include "sim/reply_format.h"
#include "sim_fixture.h"

namespace sim {
namespace {

using testing::Le;
using namespace std::string_literals;

TEST(Words, DateAndTimeArePackedDecimal) {
  // Each decimal digit fills four bits, so the word reads as the date in hexadecimal: year, month,
  // day.
  EXPECT_EQ(DateWord(2026, 12, 17), 0x20261217u);
  EXPECT_EQ(DateWord(1999, 1, 9), 0x19990109u);
  EXPECT_EQ(TimeWord(14, 25, 30), 0x14253000u);
  // Hours, minutes and seconds fill the upper three bytes and the lowest stays zero, so nine
  // seconds give 0x900, not 0x9.
  EXPECT_EQ(TimeWord(0, 0, 9), 0x00000900u);
  EXPECT_EQ(TimeWord(23, 59, 59), 0x23595900u);
}

TEST(Blocks, HeaderDigitsFollowTheLength) {
  struct Case {
    std::size_t size;
    std::string header;
  };
  // After "#" comes the number of length digits, then the length: 128 has three digits, hence
  // "#3128". An empty block still spells out its zero, as "#10".
  for (const Case& c : {Case{0, "#10"}, Case{1, "#11"}, Case{9, "#19"}, Case{10, "#210"},
                        Case{128, "#3128"}, Case{12345, "#512345"}}) {
    const std::string block = DefiniteBlock(std::string(c.size, 'x'));
    EXPECT_EQ(block.substr(0, c.header.size()), c.header);
    // The block ends with its data; the newline that closes a reply is not part of it.
    EXPECT_EQ(block.size(), c.header.size() + c.size);
  }
}

TEST(Packed, WordsAreLittleEndianPerKind) {
  const std::vector<QueryResult> r = {
      QueryResult::Words({Word::Real(1.0), Word::Int(-2)}),
      QueryResult::Words({Word::DateOf(0x20261217), Word::TimeOf(0x14253000)}),
      QueryResult::Ascii("1"),
  };
  // Each result here gets a block of its own, with one newline after the last. Two words make 8
  // bytes, hence "#18"; the text "1" becomes "#11" followed by "1".
  EXPECT_EQ(FormatPacked(r), "#18" + Le(0x3F800000) + Le(0xFFFFFFFE) + "#18" + Le(0x20261217) +
                                 Le(0x14253000) + "#111\n");
  EXPECT_EQ(FormatPacked(r, {true, false})[0], '$');
  // The second flag halves the data but not the declared length: "#14" promises four bytes and two
  // follow. The s suffix keeps the zero byte, at which a plain literal would end when made into a
  // string.
  EXPECT_EQ(FormatPacked({QueryResult::Words({Word::Int(7)})}, {false, true}), "#14\x07\x00\n"s);
}

TEST(Text, JoinedRepliesAndLocaleIndependentNumbers) {
  // A decimal comma locale must not leak into the replies.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because the next setlocale call may overwrite the string that old points to.
  const std::string saved = old ? old : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  const std::vector<QueryResult> r = {
      QueryResult::Words({Word::Real(230.25)}),
      QueryResult::Words({Word::Int(84), Word::Real(-0.000125)}),
      QueryResult::Words({Word::DateOf(0x20260105), Word::TimeOf(0x08070600)}),
      QueryResult::Ascii("ORTELL"),
  };
  // Results are joined by ";" and the words of one result by ",". Dates are turned to day first,
  // and times lose their lowest byte: 0x08070600 becomes 08:07:06.
  EXPECT_EQ(FormatText(r), "2.30250E+02;84,-1.25000E-04;05-01-2026,08:07:06;ORTELL\n");
  // The locale belongs to the whole process, so it is put back for the tests that follow.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

// The reply kept from reading to reading gives the bytes a fresh one would, whether
// the next results keep the shape (rewritten in place) or change it (made anew).
TEST(Packed, PreparedReplyEqualsAFreshOneReadingAfterReading) {
  using R = std::vector<QueryResult>;
  // The order matters, as each entry is a step from the one before. Readings 1, 5 and 8 change
  // only values or text of equal length. The others change the shape: the number of words, the
  // text length ("cd" to "xyz"), or Samples to Words with the same word count. The last goes from
  // 3000 words to no results at all.
  const std::vector<R> readings = {
      {QueryResult::Words({Word::Real(1.5)}), QueryResult::Ascii("ab"), QueryResult::Words({})},
      {QueryResult::Words({Word::Real(-2.0)}), QueryResult::Ascii("cd"), QueryResult::Words({})},
      {QueryResult::Words({Word::Int(7), Word::Int(8)}), QueryResult::Ascii("cd"), QueryResult::Words({})},
      {QueryResult::Words({Word::Int(7), Word::Int(8)}), QueryResult::Ascii("xyz"), QueryResult::Words({})},
      {QueryResult::Samples({Word::Real(1.0)}), QueryResult::Samples({Word::Real(2.0), Word::Real(3.0)}),
       QueryResult::Words({Word::TimeOf(0x14253000)})},
      {QueryResult::Samples({Word::Real(4.0)}), QueryResult::Samples({Word::Real(5.0), Word::Real(6.0)}),
       QueryResult::Words({Word::TimeOf(0x14253100)})},
      {QueryResult::Samples({Word::Real(4.0)}), QueryResult::Words({Word::Real(5.0), Word::Real(6.0)}),
       QueryResult::Words({Word::TimeOf(0x14253100)})},
      {QueryResult::Words(std::vector<Word>(3000, Word::Real(0.25)))},
      {QueryResult::Words(std::vector<Word>(3000, Word::Real(0.5)))},
      {},
  };
  // Declared outside the loop so that it carries its state from one reading to the next; a new
  // object each time would never rewrite in place.
  PreparedReply prepared;
  for (std::size_t i = 0; i < readings.size(); ++i)
    EXPECT_EQ(prepared.Format(readings[i]), FormatPacked(readings[i])) << "reading " << i;
}

}  // namespace
}  // namespace sim
