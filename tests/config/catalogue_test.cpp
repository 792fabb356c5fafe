/*
 * Pins the signal catalogue, the per-mode tables of queries with their units, labels and flags,
 * and the helpers that put a channel number into a query or a label. The lists below are the
 * reference for the order of the tables, and an entry's index in them is also its id and its list
 * position. Moving or inserting an entry therefore shifts the ids after it, and with them the case
 * tables and the first digital entries expected further down. The transient mode has an empty
 * table and serves as the case without entries.
 */
#include "config/catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace config {
namespace {

// The tables by query, in order, as the analyzer's catalogue defines them.
const std::vector<std::string> kNormal = {
    "UTRMS1?", "UAC1?", "UDC1?",  "UPP1?",  "UREC1?",  "UCF1?",  "UFF1?",  "UMAX1?",
    "UMIN1?",  "ITRMS1?", "IAC1?", "IDC1?", "IPP1?",  "IREC1?", "ICF1?",  "IFF1?",
    "IMAX1?",  "IMIN1?", "IINR1?", "FREQ1?", "P1?",   "Q1?",    "S1?",    "PF1?",
    "Z1?",     "RSER1?", "XSER1?", "EP1?",  "EQ1?",   "ES1?",   "EI1?",   "INTR1?",
    "COUNT1?", "AIVA1?", "DIST1?", "DIFQ1?", "VAR?",  "UPHI1?", "IPHI1?", "INCA1?"};
// An id means something only together with its mode: UTRMS1? is 3 here and 0 in the normal table.
// From ITRMS1? to VAR? the same 17 queries in the same order also close the two lists below.
const std::vector<std::string> kCE = {
    "HIAM1?", "HUAM1?", "ITRMS1?", "UTRMS1?", "HIHD1?",  "HUHD1?", "FREQ1?",
    "P1?",    "Q1?",    "S1?",     "PF1?",    "Z1?",     "RSER1?", "XSER1?",
    "COUNT1?", "AIVA1?", "DIST1?", "DIFQ1?",  "VAR?"};
// Six queries of its own come before the common 17, so the common part starts at id 6 here,
// against 2 in the list above.
const std::vector<std::string> kFl = {
    "FLMS1?", "FLRM1?", "FSRM1?", "FLPH1?", "FLDC1?", "FLST1?", "ITRMS1?", "UTRMS1?",
    "HIHD1?", "HUHD1?", "FREQ1?", "P1?",    "Q1?",    "S1?",    "PF1?",    "Z1?",
    "RSER1?", "XSER1?", "COUNT1?", "AIVA1?", "DIST1?", "DIFQ1?", "VAR?"};
// Seven harmonic queries come first, so the common part starts at id 7.
const std::vector<std::string> k100 = {
    "HIAM1?", "HIPH1?", "HUAM1?", "HUPH1?", "HPAM1?", "HQAM1?", "HSAM1?", "ITRMS1?",
    "UTRMS1?", "HIHD1?", "HUHD1?", "FREQ1?", "P1?",   "Q1?",    "S1?",    "PF1?",
    "Z1?",    "RSER1?", "XSER1?", "COUNT1?", "AIVA1?", "DIST1?", "DIFQ1?", "VAR?"};

TEST(Catalogue, TablesHoldTheirQueriesInOrderWithIdsAndPositions) {
  struct Case {
    int mode;
    const std::vector<std::string>* queries;
  } cases[] = {{kModeNormal, &kNormal}, {kModeCE, &kCE}, {kModeFlicker, &kFl},
               {kModeH100, &k100}};
  for (const Case& c : cases) {
    auto t = CatalogueTable(c.mode);
    // Has to stop the test: the loop below indexes the expected list by the table's size.
    ASSERT_EQ(t.size(), c.queries->size()) << c.mode;
    EXPECT_EQ(CatalogueSize(c.mode), static_cast<int>(t.size()));
    for (std::size_t i = 0; i < t.size(); ++i) {
      EXPECT_EQ(t[i].query, (*c.queries)[i]) << "mode " << c.mode << " entry " << i;
      EXPECT_EQ(t[i].value_id, static_cast<int>(i));
      EXPECT_EQ(t[i].list_pos, static_cast<int>(i));
      // Every query is for channel 1, except the variable one.
      if (t[i].query != "VAR?") {
        // The query ends in the channel digit and the question mark, as "UTRMS1?" ends in "1?".
        // QueryForChannel puts another channel in the place of that digit.
        EXPECT_EQ(t[i].query.substr(t[i].query.size() - 2), "1?");
      }
    }
  }
  EXPECT_TRUE(CatalogueTable(kModeTransient).empty());
}

struct EntryCase {
  int mode;
  int id;
  const char* query;
  const char* unit;
  const char* label;
  // The flags are 0 or 1 in the cases below, while max_order holds a number: 40 for the harmonics
  // of the CE table, 99 for those of the H100 table, and 0 for entries that are no harmonics.
  int integration, digital, variable, analog, max_order, array32, as_integer;
};

TEST(Catalogue, EntriesCarryUnitsLabelsAndFlags) {
  // A sample of entries from each table that has any, chosen so that each flag is seen set at
  // least once. The unit of UPHI1? is the single byte B0, the degree sign in Windows-1252, and not
  // its two-byte UTF-8 form.
  const EntryCase cases[] = {
      {kModeNormal, 0, "UTRMS1?", "V", "Utrms1", 0, 0, 0, 0, 0, 0, 0},
      {kModeNormal, 7, "UMAX1?", "V", "Upkp1", 0, 0, 0, 0, 0, 0, 0},
      {kModeNormal, 19, "FREQ1?", "Hz", "f1", 0, 0, 0, 0, 0, 0, 0},
      {kModeNormal, 23, "PF1?", "", "PF1", 0, 0, 0, 0, 0, 0, 0},
      {kModeNormal, 28, "EQ1?", "VArh", "Eq1", 1, 0, 0, 0, 0, 0, 0},
      {kModeNormal, 31, "INTR1?", "ms", "t1", 1, 0, 0, 0, 0, 0, 1},
      {kModeNormal, 33, "AIVA1?", "", "Ainput1", 0, 0, 0, 1, 0, 0, 0},
      {kModeNormal, 34, "DIST1?", "", "Dinput1", 0, 1, 0, 0, 0, 0, 1},
      {kModeNormal, 35, "DIFQ1?", "", "Finput1", 0, 1, 0, 0, 0, 0, 0},
      {kModeNormal, 36, "VAR?", "", "Var", 0, 0, 1, 0, 0, 0, 0},
      {kModeNormal, 37, "UPHI1?", "\xB0", "UP1", 0, 0, 0, 0, 0, 0, 0},
      {kModeNormal, 39, "INCA1?", "", "PFind/cap1", 0, 0, 0, 0, 0, 0, 1},
      {kModeCE, 0, "HIAM1?", "A", "Iharm1", 0, 0, 0, 0, 40, 0, 0},
      {kModeCE, 1, "HUAM1?", "V", "Uharm1", 0, 0, 0, 0, 40, 0, 0},
      {kModeCE, 3, "UTRMS1?", "V", "Utrms1", 0, 0, 0, 0, 0, 0, 0},
      {kModeCE, 4, "HIHD1?", "%", "Ithd1", 0, 0, 0, 0, 0, 0, 0},
      {kModeFlicker, 0, "FLMS1?", "", "Pmom1", 0, 0, 0, 0, 0, 1, 0},
      {kModeFlicker, 4, "FLDC1?", "V", "d(t)1", 0, 0, 0, 0, 0, 1, 0},
      {kModeFlicker, 5, "FLST1?", "", "Pst1", 0, 0, 0, 0, 0, 0, 0},
      {kModeH100, 0, "HIAM1?", "A", "Iharm1", 0, 0, 0, 0, 99, 0, 0},
      {kModeH100, 1, "HIPH1?", "", "I(ph)1", 0, 0, 0, 0, 99, 0, 0},
      {kModeH100, 5, "HQAM1?", "VAr", "Qharm1", 0, 0, 0, 0, 99, 0, 0},
      {kModeH100, 6, "HSAM1?", "VA", "Sharm1", 0, 0, 0, 0, 99, 0, 0},
      {kModeH100, 22, "DIFQ1?", "", "Finput1", 0, 1, 0, 0, 0, 0, 0},
  };
  for (const EntryCase& c : cases) {
    auto t = CatalogueTable(c.mode);
    // `e` refers into `t`, which is why the table is kept in a variable. at() throws for an id
    // beyond the table instead of reading past its end.
    const state::SignalEntry& e = t.at(static_cast<std::size_t>(c.id));
    SCOPED_TRACE(std::string(c.query) + " mode " + std::to_string(c.mode));
    EXPECT_EQ(e.query, c.query);
    EXPECT_EQ(e.unit, c.unit);
    EXPECT_EQ(e.label, c.label);
    EXPECT_EQ(e.integration, c.integration);
    EXPECT_EQ(e.digital, c.digital);
    EXPECT_EQ(e.variable, c.variable);
    EXPECT_EQ(e.analog, c.analog);
    EXPECT_EQ(e.max_order, c.max_order);
    EXPECT_EQ(e.array32, c.array32);
    EXPECT_EQ(e.as_integer, c.as_integer);
    EXPECT_EQ(UnitOf(c.mode, c.id), c.unit);
  }
  // The normal table ends at id 39, so 40 is the first one outside. The empty answer is no sure
  // sign of a bad id, since PF1? and others have an empty unit too.
  EXPECT_EQ(UnitOf(kModeNormal, 40), "");
  EXPECT_EQ(UnitOf(kModeTransient, 0), "");
}

// The flags are summed, so the 5 is a count of entries as long as a flag is 0 or 1. EQ1? and
// INTR1?, pinned above, are two of them.
TEST(Catalogue, OnlyIntegrationEntriesOfTheNormalTableStartIntegration) {
  int n = 0;
  for (const auto& e : CatalogueTable(kModeNormal)) n += e.integration;
  EXPECT_EQ(n, 5);
  for (int mode : {kModeCE, kModeFlicker, kModeH100}) {
    for (const auto& e : CatalogueTable(mode)) EXPECT_EQ(e.integration, 0) << e.query;
  }
}

TEST(Catalogue, QueryForChannelReplacesTheChannelDigit) {
  // Copies, because the cases below keep pointers to the entries after the tables they came from
  // are gone.
  state::SignalEntry utrms = CatalogueTable(kModeNormal)[0];
  state::SignalEntry aiva = CatalogueTable(kModeNormal)[33];
  state::SignalEntry var = CatalogueTable(kModeNormal)[36];
  // The number may have more digits than the one it replaces: 12 turns UTRMS1? into UTRMS12?. VAR?
  // has no channel digit and comes back unchanged for any of the channels tried.
  struct Case {
    const state::SignalEntry* e;
    int n;
    const char* want;
  } cases[] = {{&utrms, 3, "UTRMS3?"}, {&utrms, 12, "UTRMS12?"}, {&utrms, 1, "UTRMS1?"},
               {&aiva, 2, "AIVA2?"},   {&var, 5, "VAR?"},        {&var, 12, "VAR?"}};
  for (const Case& c : cases) EXPECT_EQ(QueryForChannel(*c.e, c.n), c.want);
}

TEST(Catalogue, LabelsSplitAtTheirFirstDigits) {
  // The stem is what stands before the first digit and the channel is the whole run of digits from
  // there, so "Uharm12-5" gives 12 and the "-5" goes into neither part. Without a digit the whole
  // label is the stem, and `found` is false with channel 0.
  struct Case {
    const char* label;
    const char* stem;
    int channel;
    bool found;
  } cases[] = {{"Utrms3", "Utrms", 3, true},      {"PFind/cap2", "PFind/cap", 2, true},
               {"I(ph)1", "I(ph)", 1, true},      {"d(t)12", "d(t)", 12, true},
               {"Uharm12-5", "Uharm", 12, true},  {"Var", "Var", 0, false},
               {"", "", 0, false}};
  for (const Case& c : cases) {
    LabelParts p = SplitLabel(c.label);
    EXPECT_EQ(p.stem, c.stem) << c.label;
    EXPECT_EQ(p.channel, c.channel) << c.label;
    EXPECT_EQ(p.found, c.found) << c.label;
  }
  EXPECT_EQ(LabelWithChannel("Utrms1", 12), "Utrms12");
  // The whole run of digits is replaced: "d(t)12" with 3 becomes "d(t)3", not "d(t)32".
  EXPECT_EQ(LabelWithChannel("d(t)12", 3), "d(t)3");
  EXPECT_EQ(LabelWithChannel("PFind/cap1", 17), "PFind/cap17");
}

// The expected numbers are the positions of DIST1? in the lists at the top, and they move when an
// entry is put in before it. A table without a digital entry gives -1, as 0 would be a valid
// position.
TEST(Catalogue, FirstDigitalEntryPerMode) {
  EXPECT_EQ(FirstDigitalEntry(CatalogueTable(kModeNormal)), 34);
  EXPECT_EQ(FirstDigitalEntry(CatalogueTable(kModeCE)), 16);
  EXPECT_EQ(FirstDigitalEntry(CatalogueTable(kModeFlicker)), 20);
  EXPECT_EQ(FirstDigitalEntry(CatalogueTable(kModeH100)), 21);
  EXPECT_EQ(FirstDigitalEntry(CatalogueTable(kModeTransient)), -1);
}

}  // namespace
}  // namespace config
