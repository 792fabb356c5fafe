// Command-line parsing: units, SCPI keywords, SHORT mnemonics, ranges and faults.

#include <gtest/gtest.h>

#include "sim/command_parser.h"
#include "sim/faults.h"

namespace sim {
namespace {

// Eight pieces give seven units: the empty one between ";;" is dropped, so TRGT lands at u[6]. The
// "?" ends a header and is kept only as the query flag, so "VAR?(2:3)" needs no blank before its
// parameters. Blanks around a unit go, but the one inside "0, 2" stays.
TEST(SplitLine, UnitsHeadersQueriesAndParameters) {
  const std::vector<Unit> u =
      SplitLine(" *RST;:SOUR:DIG:COND4 1;TREC 0.5; TPRE 10;HUAM1? (1:40);VAR?(2:3);;TRGT 0, 2");
  ASSERT_EQ(u.size(), 7u);
  EXPECT_EQ(u[0].header, "*RST");
  EXPECT_EQ(u[1].header, ":SOUR:DIG:COND4");
  EXPECT_EQ(u[1].params, "1");
  EXPECT_EQ(u[3].header, "TPRE");
  EXPECT_EQ(u[3].params, "10");
  EXPECT_TRUE(u[4].query);
  EXPECT_EQ(u[4].header, "HUAM1");
  EXPECT_EQ(u[4].params, "(1:40)");
  EXPECT_TRUE(u[5].query);
  EXPECT_EQ(u[5].params, "(2:3)");
  EXPECT_EQ(u[6].params, "0, 2");
  EXPECT_FALSE(u[6].query);
}

TEST(SplitLine, SemicolonInsideQuotesDoesNotSplit) {
  const std::vector<Unit> u = SplitLine("AOIX1 \"a;b\";*OPC?");
  ASSERT_EQ(u.size(), 2u);
  // The quotes remain part of the parameter text.
  EXPECT_EQ(u[0].params, "\"a;b\"");
}

TEST(Scpi, KeywordsMatchShortAndLongFormsOnly) {
  struct Case {
    const char* pattern;
    const char* keyword;
    bool match;
  };
  // A keyword must equal either the capitals of the pattern or the whole pattern. Lengths in
  // between fail: for "ERRor", "ERRO" is neither "ERR" nor "ERROR".
  for (const Case& c : {Case{"SENSe", "SENS", true}, Case{"SENSe", "SENSE", true},
                        Case{"SENSe", "SEN", false}, Case{"SENSe", "SENSES", false},
                        Case{"CURRent", "CURR", true}, Case{"LANGuage", "LANG", true},
                        Case{"GTL", "GTL", true}, Case{"ERRor", "ERRO", false}}) {
    EXPECT_EQ(KeywordMatches(c.pattern, c.keyword), c.match) << c.pattern << " " << c.keyword;
  }
}

TEST(Scpi, HeaderNodesAndSuffixes) {
  std::vector<ScpiNode> n;
  // The leading colon adds no node, and keywords come back in upper case.
  ASSERT_TRUE(ParseScpiHeader(":sens:curr:rang:auto12", n));
  ASSERT_EQ(n.size(), 4u);
  EXPECT_EQ(n[0].keyword, "SENS");
  // -1 stands for "no suffix".
  EXPECT_EQ(n[0].suffix, -1);
  EXPECT_EQ(n[3].keyword, "AUTO");
  EXPECT_EQ(n[3].suffix, 12);
  // Refused in turn: no text, no keyword, an empty node, a leading digit, a character that is
  // neither letter nor digit, and a suffix of five digits.
  for (const char* bad : {"", ":", "SENS::CURR", "1SENS", "SENS:CU-RR", "COND12345"})
    EXPECT_FALSE(ParseScpiHeader(bad, n)) << bad;
}

TEST(Short, MnemonicAndChannel) {
  std::string m;
  int s = 0;
  ASSERT_TRUE(ParseShortHeader("UTRMS12", m, s));
  EXPECT_EQ(m, "UTRMS");
  EXPECT_EQ(s, 12);
  ASSERT_TRUE(ParseShortHeader("var", m, s));
  EXPECT_EQ(m, "VAR");
  // s still held 12 from the call before, so this also shows that a missing channel overwrites the
  // old value.
  EXPECT_EQ(s, -1);
  EXPECT_FALSE(ParseShortHeader("SYST:LANG", m, s));
  // Digits may only end the mnemonic; a letter after them is refused.
  EXPECT_FALSE(ParseShortHeader("U1X", m, s));
}

TEST(Ranges, ParsedOrRejected) {
  struct Case {
    const char* text;
    bool present;
    bool malformed;
    int from, to;
  };
  // Empty text means no range was given, which is not an error; a broken range is also absent but
  // sets malformed. A single number gives both ends, so "(7)" is 7 to 7.
  const Case cases[] = {
      {"", false, false, 0, 0},       {"(1:40)", true, false, 1, 40},
      {"( 0 : 31 )", true, false, 0, 31}, {"(7)", true, false, 7, 7},
      {"(1:)", false, true, 0, 0},    {"1:40", false, true, 0, 0},
      {"(a:b)", false, true, 0, 0},   {"(1:2", false, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    bool malformed = false;
    const std::optional<Range> r = ParseRange(c.text, malformed);
    EXPECT_EQ(r.has_value(), c.present);
    EXPECT_EQ(malformed, c.malformed);
    if (r) {
      EXPECT_EQ(r->from, c.from);
      EXPECT_EQ(r->to, c.to);
    }
  }
}

TEST(Faults, CommandLineForms) {
  // One object takes all the accepted options, so the checks below also show that a later option
  // keeps what earlier ones set.
  Faults f;
  for (const char* ok : {"silent", "wrong-opc", "corrupt-header", "short-block", "drop-after=3",
                         "delay-ms=250"})
    EXPECT_EQ(ParseFault(ok, f), 0) << ok;
  EXPECT_TRUE(f.silent && f.wrong_opc && f.corrupt_header && f.short_block);
  EXPECT_EQ(f.drop_after_replies, 3);
  EXPECT_EQ(f.reply_delay, std::chrono::milliseconds(250));
  // A number must be present, not negative and free of trailing text, and a plain switch such as
  // "silent" takes no value.
  for (const char* bad : {"", "loud", "drop-after=", "drop-after=-1", "delay-ms=1x", "silent=1"})
    EXPECT_EQ(ParseFault(bad, f), -1) << bad;
}

}  // namespace
}  // namespace sim
