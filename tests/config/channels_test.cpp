/*
 * Pins how a wiring code is turned into the table of display channels, and what is then derived
 * from that table: the sources for synchronisation and for transients. The reference tables give
 * the channels in use for each code as text, and Uses() puts a computed table into the same form
 * for comparison. On an eight-channel analyzer two codes fill one table, the first pair's before
 * the second's, so the order decides where both claim a channel. Channel numbers count from 1 and
 * the records from 0.
 */
#include "config/channels.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

namespace config {
namespace {

// "channel group kind description" per channel in use: "13 A S 5"; kind M, C or S.
struct WiringCase {
  // The code that selects the row, then the expected text of Uses() for it. An empty text means
  // that no channel is in use.
  int code;
  const char* uses;
};

// Measured channels are 1 to 4, calculated ones start at 5, and the sums are 13 and 14. "5 A C 7"
// reads: channel 5, group A, calculated, with Description(7).
const WiringCase kVaro4[] = {
    {0, "1 A M 1, 2 A M 2, 3 A M 3, 4 A M 4, 13 A S 5"},
    {1, "1 A M 1, 2 A M 2, 3 A M 3, 4 B M 4, 13 A S 6"},
    {2, "1 A M 1, 2 A M 2, 3 B M 3, 4 B M 4, 5 A C 7, 6 B C 8, 13 A S 9, 14 B S 10"},
    {3, "1 A M 11, 2 A M 12, 3 A M 13, 4 B M 4, 5 A C 14, 6 A C 15, 7 A C 16, 13 A S 17"},
    {4, "1 A M 18, 2 A M 19, 3 A M 20, 4 B M 4, 5 A C 14, 6 A C 15, 7 A C 16, 13 A S 17"},
    {5, "1 A M 18, 2 A M 19, 3 A M 20, 4 B M 4, 5 A C 21, 6 A C 22, 7 A C 23, 13 A S 17"},
    {6, "1 A M 18, 2 A M 24, 3 B M 25, 4 B M 26, 5 A C 27, 6 B C 28, 7 A C 29, 8 A C 30, "
        "9 A C 31, 10 B C 32, 11 B C 33, 12 B C 34, 13 A S 35, 14 B S 36"},
    {7, "1 A M 18, 2 A M 24, 3 B M 25, 4 B M 26, 5 A C 27, 6 B C 28, 7 A C 37, 8 A C 38, "
        "9 A C 39, 10 B C 40, 11 B C 41, 12 B C 42, 13 A S 35, 14 B S 36"},
    // Codes outside the table: the preset channels, without descriptions.
    {8, "1 A M 0, 2 A M 0, 3 A M 0, 4 A M 0, 13 A S 0"},
    {15, "1 A M 0, 2 A M 0, 3 A M 0, 4 A M 0, 13 A S 0"},
};

// Channels 5 to 8 are left to the second pair, so the calculated ones start at 9 and the sums are
// 15 and 16. Code 3 has its calculated channels at 9 to 11 here, against 5 to 7 in the table
// above. Codes 6 and 7 put no channel in use, while 8 to 15 have wirings of their own.
const WiringCase kVaro8First[] = {
    {0, "1 A M 1, 2 A M 2, 3 A M 3, 4 A M 4, 15 A S 5"},
    {1, "1 A M 1, 2 A M 2, 3 A M 3, 4 B M 4, 15 A S 43"},
    {2, "1 A M 1, 2 A M 2, 3 B M 3, 4 B M 4, 9 A C 7, 10 B C 8, 15 A S 9, 16 B S 10"},
    {3, "1 A M 11, 2 A M 12, 3 A M 13, 4 B M 4, 9 A C 14, 10 A C 15, 11 A C 16, 15 A S 44"},
    {4, "1 A M 18, 2 A M 19, 3 A M 20, 4 B M 4, 9 A C 14, 10 A C 15, 11 A C 16, 15 A S 44"},
    {5, "1 A M 18, 2 A M 19, 3 A M 20, 4 B M 4, 9 A C 21, 10 A C 22, 11 A C 23, 15 A S 44"},
    {6, ""},
    {7, ""},
    {8, "1 A M 1"},
    {9, "1 A M 1, 2 A M 2, 9 A C 45, 15 A S 46"},
    {10, "1 A M 1, 2 B M 2"},
    {11, "1 A M 1, 2 A M 2, 3 A M 3, 15 A S 43"},
    {12, "1 A M 11, 2 A M 12, 3 A M 13, 9 A C 14, 10 A C 15, 11 A C 16, 15 A S 44"},
    {13, "1 A M 18, 2 A M 19, 3 A M 20, 9 A C 14, 10 A C 15, 11 A C 16, 15 A S 44"},
    {14, "1 A M 18, 2 A M 19, 3 A M 20, 9 A C 21, 10 A C 22, 11 A C 23, 15 A S 44"},
    {15, "1 A M 11, 2 A M 12, 3 B M 13, 9 A C 45, 15 A S 46"},
};

// The second pair works in groups C and D with measured channels 5 to 8, calculated ones 12 to 14
// and sums 16 and 17. A single sum takes 17, and only code 2, with two, reaches down to 16. The
// sum of code 11 has no description, hence its 0.
const WiringCase kVaro8Second[] = {
    {0, "5 C M 47, 6 C M 48, 7 C M 49, 8 C M 50, 17 C S 51"},
    {1, "5 C M 47, 6 C M 48, 7 C M 49, 8 D M 50, 17 C S 51"},
    {2, "5 C M 47, 6 C M 48, 7 D M 49, 8 D M 50, 12 C C 52, 13 D C 53, 16 C S 54, 17 D S 55"},
    {3, "5 C M 56, 6 C M 57, 7 C M 58, 8 D M 50, 12 C C 59, 13 C C 60, 14 C C 61, 17 C S 62"},
    {4, "5 C M 63, 6 C M 64, 7 C M 65, 8 D M 50, 12 C C 59, 13 C C 60, 14 C C 61, 17 C S 62"},
    {5, "5 C M 63, 6 C M 64, 7 C M 65, 8 D M 50, 12 C C 66, 13 C C 67, 14 C C 68, 17 C S 62"},
    {6, ""},
    {7, ""},
    {8, "5 C M 47"},
    {9, "5 C M 47, 6 C M 48, 12 C C 45, 17 C S 69"},
    {10, "5 C M 47, 6 D M 70"},
    {11, "5 C M 47, 6 C M 48, 7 C M 49, 17 C S 0"},
    {12, "5 C M 56, 6 C M 57, 7 C M 58, 12 C C 59, 13 C C 60, 14 C C 61, 17 C S 62"},
    {13, "5 C M 63, 6 C M 64, 7 C M 65, 12 C C 59, 13 C C 60, 14 C C 61, 17 C S 62"},
    {14, "5 C M 63, 6 C M 64, 7 C M 65, 12 C C 66, 13 C C 67, 14 C C 68, 17 C S 62"},
    {15, "5 C M 56, 6 C M 57, 7 D M 58, 12 C C 45, 17 C S 69"},
};

/// The used channels of a table as the same text form.
std::string Uses(const state::ChannelTable& t, int from, int to) {
  // `from` and `to` are channel numbers, both included, and `to` may not exceed the table's size.
  std::string out;
  for (int n = from; n <= to; ++n) {
    const state::ChannelRecord& r = t[static_cast<std::size_t>(n - 1)];
    if (!r.used) continue;
    int desc = 0;
    // Turns the text back into its number by comparing it with each of the 70. That is unambiguous
    // because a test below proves them distinct.
    for (int d = 1; d <= 70; ++d) {
      if (r.description == Description(d)) desc = d;
    }
    // A text that is none of the 70 shows as -1, which no expected line contains, while 0 stands
    // for a channel without a description.
    if (!r.description.empty() && desc == 0) desc = -1;
    if (!out.empty()) out += ", ";
    // Group and kind are used as indexes into the letters, so group has to be 0 to 3 and kind 0 to
    // 2.
    out += std::to_string(n) + " " + "ABCD"[r.group] + " " + "MCS"[r.kind] + " " +
           std::to_string(desc);
  }
  return out;
}

TEST(ChannelTable, Varo1AndVaro4EveryCode) {
  for (const WiringCase& c : kVaro4) {
    state::ChannelTable t{};
    t[16].used = 1;  // a stale record from a larger model must not survive
    EXPECT_EQ(CalculateChannelsFromWiring(c.code, 0, 14, t), 0);
    EXPECT_EQ(Uses(t, 1, 17), c.uses) << "code " << c.code;
    // Unused channels keep the preset kinds: 5-12 calculated, 13-14 sums.
    EXPECT_EQ(t[7].kind, state::kKindCalculated);
    // Index 13 is channel 14, which is in use for codes 2, 6 and 7 only; its kind has to be set
    // for the others too.
    EXPECT_EQ(t[13].kind, state::kKindSum);
  }
}

TEST(ChannelTable, Varo8FirstPairEveryCode) {
  for (const WiringCase& c : kVaro8First) {
    state::ChannelTable t{};
    // With each record marked as used beforehand, one that the function does not clear shows up in
    // the text. Codes 6 and 7, which expect an empty text, prove that the whole table is cleared.
    for (auto& r : t) r.used = 1;
    EXPECT_EQ(CalculateChannelsFromWiringV8(c.code, 1, 17, t), 0);
    EXPECT_EQ(Uses(t, 1, 17), c.uses) << "code " << c.code;
  }
}

// Runs the 16 codes of the first pair against the 16 of the second, 256 tables in all, and
// compares each with the tables the two pairs give alone. Channel 16 is left out because both
// pairs can claim it; the next test covers it.
TEST(ChannelTable, Varo8SecondPairOnlyAddsToTheFirst) {
  for (const WiringCase& first : kVaro8First) {
    for (const WiringCase& second : kVaro8Second) {
      state::ChannelTable t{};
      ComputeChannelTable(2, 8, 17, first.code, 0, second.code, 0, t);
      state::ChannelTable only_first{};
      CalculateChannelsFromWiringV8(first.code, 0, 17, only_first);
      // Channels 1-4 and 9-11, 15 come from the first pair alone...
      for (int n : {1, 2, 3, 4, 9, 10, 11, 15}) {
        EXPECT_EQ(t[n - 1].used, only_first[n - 1].used) << first.code << "/" << second.code;
      }
      // ...and 5-8, 12-14, 17 from the second pair alone.
      state::ChannelTable only_second{};
      // Starts from a zeroed table, so only what the second pair itself sets is in use.
      CalculateChannelsFromWiringV8_2(second.code, 0, 17, only_second);
      EXPECT_EQ(Uses(t, 5, 8), Uses(only_second, 5, 8));
      EXPECT_EQ(Uses(t, 12, 14), Uses(only_second, 12, 14));
      EXPECT_EQ(Uses(t, 17, 17), Uses(only_second, 17, 17));
      // The second pair's own table does not depend on the first code, so the passes with first
      // code 0 already check each second code once.
      if (first.code == 0 || second.code == 0) {
        EXPECT_EQ(Uses(only_second, 1, 17), second.uses) << "code " << second.code;
      }
    }
  }
}

// Code 2 gives channel 16 to the sum of group B in the first pair and to that of group C in the
// second. The second pair is applied later and wins, with text 54 in place of 10.
TEST(ChannelTable, CodeTwoOnBothPairsLeavesChannel16WithTheGroupCSum) {
  state::ChannelTable t{};
  ComputeChannelTable(2, 8, 17, 2, 0, 2, 0, t);
  EXPECT_EQ(t[15].group, state::kGroupC);
  EXPECT_EQ(t[15].description, Description(54));
}

TEST(ChannelTable, ComputeRunsTheSecondPairOnlyOnEightChannels) {
  state::ChannelTable t{};
  ComputeChannelTable(2, 4, 17, 0, 0, 0, 0, t);
  EXPECT_FALSE(ChannelInUse(t, 5));
  // The same codes as before, now with eight channels: only the channel count decides whether the
  // second pair's code is applied.
  ComputeChannelTable(2, 8, 17, 0, 0, 0, 0, t);
  EXPECT_TRUE(ChannelInUse(t, 5));
  // The table still holds the eight-channel result, in which channel 15 was in use, so the checks
  // below also show that a smaller model clears it.
  ComputeChannelTable(1, 4, 14, 2, 0, 0, 0, t);
  EXPECT_TRUE(ChannelInUse(t, 14));
  EXPECT_FALSE(ChannelInUse(t, 15));
  // Numbers outside the table, 0 and 18, are answered with false.
  EXPECT_FALSE(ChannelInUse(t, 0));
  EXPECT_FALSE(ChannelInUse(t, 18));
}

TEST(ChannelTable, DescriptionTextsAreWindows1252AndDistinct) {
  EXPECT_STREQ(Description(1), "The values measured with the first measuring channel");
  // 92 is the right single quotation mark in Windows-1252, standing for a prime. A hex escape
  // takes in every hex digit that follows it, so a digit or a letter from a to f straight after it
  // would change the byte.
  EXPECT_STREQ(Description(25),
               "The values measured with the third measuring channel (U12\x92, I1\x92)");
  EXPECT_STREQ(Description(28),
               "The calculated (not measured) current I2\x92 and voltage U31\x92 of group B "
               "(linked channel)");
  EXPECT_STREQ(Description(29),
               "The values in delta circuit, calulated from display channel 1 to 2 (U12, I12)");
  EXPECT_STREQ(Description(42),
               "The values in star circuit, calulated from display channel 3 to 4 (U3\x92, I3\x92)");
  EXPECT_STREQ(Description(62),
               "The total values (sum channel of group C (display channel 12 to 14)");
  EXPECT_STREQ(Description(70), "The values measured with the sixth  measuring channel");
  // Numbers on either side of 1 to 70 give an empty text, which is also what a channel without a
  // description holds.
  EXPECT_STREQ(Description(0), "");
  EXPECT_STREQ(Description(71), "");
  std::set<std::string> seen;
  int primes = 0;
  for (int d = 1; d <= 70; ++d) {
    std::string s = Description(d);
    // insert reports false for a text already in the set. Uses() depends on the texts being
    // distinct to find their numbers.
    EXPECT_TRUE(seen.insert(s).second) << d;
    EXPECT_LT(s.size(), 1024u);
    for (char ch : s) primes += ch == '\x92';
  }
  // D25, D26, D28, D32 to D34 and D40 to D42 carry two primes each.
  EXPECT_EQ(primes, 18);
}

struct SyncCase {
  int model, rchan, wire1, wire2, group;
  const char* want;  // "label=value ..."
};

std::string Text(const std::vector<Choice>& items) {
  std::string out;
  for (const Choice& c : items) {
    if (!out.empty()) out += ' ';
    out += c.label + "=" + std::to_string(c.value);
  }
  return out;
}

TEST(ChannelTable, SynchronisationSources) {
  const SyncCase cases[] = {
      {2, 8, 2, 0, state::kGroupB, "L=0 E=1 U3=6 I3=7 U4=8 I4=9"},
      {2, 8, 2, 0, state::kGroupA, "L=0 E=1 U1=2 I1=3 U2=4 I2=5"},
      {2, 8, 0, 1, state::kGroupD, "L=0 E=1 U8=16 I8=17"},
      {2, 8, 0, 1, state::kGroupC, "L=0 E=1 U5=10 I5=11 U6=12 I6=13 U7=14 I7=15"},
      {2, 8, 8, 0, state::kGroupB, "L=0 E=1"},
      {1, 4, 2, 0, state::kGroupB, "U=2 I=3 X=4 E=5 L=0"},
      {0, 1, 0, 0, state::kGroupA, "U=2 I=3 X=4 E=5 L=0"},
  };
  for (const SyncCase& c : cases) {
    state::ChannelTable t{};
    ComputeChannelTable(c.model, c.rchan, c.model == 2 ? 17 : 14, c.wire1, 0, c.wire2, 0, t);
    EXPECT_EQ(Text(SyncSources(c.model, c.rchan, t, c.group)), c.want)
        << c.model << " " << c.wire1 << "/" << c.wire2 << " group " << c.group;
  }
}

TEST(ChannelTable, TransientSourcesCountMeasuredAndCalculatedChannels) {
  state::ChannelTable t{};
  ComputeChannelTable(2, 8, 17, 3, 0, 0, 0, t);
  std::string want;
  // The list goes by quantity first, i before u before p, although the values of u, from 100, are
  // below those of i, from 200.
  for (auto [prefix, base] : {std::pair{"i", 200}, {"u", 100}, {"p", 300}}) {
    for (int k = 1; k <= 8; ++k) want += std::string(prefix) + std::to_string(k) + "=" +
                                         std::to_string(base + k - 1) + " ";
    // Calculated channels are numbered two further on than the measured ones: i8 is 207 but i9 is
    // 210, so 208 and 209 stay free.
    for (int k = 9; k <= 11; ++k) want += std::string(prefix) + std::to_string(k) + "=" +
                                          std::to_string(base + k + 1) + " ";
  }
  want.pop_back();
  EXPECT_EQ(Text(TransientSources(17, t)), want);
  // Sums (15, 17) are never sources; a smaller count cuts the list.
  EXPECT_EQ(Text(TransientSources(2, t)), "i1=200 i2=201 u1=100 u2=101 p1=300 p2=301");
}

TEST(ChannelTable, SingleGroupCodes) {
  for (int code = 0; code <= 15; ++code) {
    // The answer goes by the code and not by the groups found in a table: codes 12 to 14 use group
    // A alone in the first pair's table and still give false.
    bool single = code == 0 || code == 8 || code == 9 || code == 11;
    EXPECT_EQ(SingleGroupWiring(code), single) << code;
  }
}

}  // namespace
}  // namespace config
