/*
 * Checks the list of signals picked for logging together with the query text sent for it, which
 * must stay in step. Pick adds items and appends to the text, while the delete functions change
 * the items and rebuild the text from them. Two helpers expand the text and the items
 * independently into one entry per result, and many tests compare the two after a change. Other
 * tests step catalogue entries through the channels in use, set and advance plot marks, and try
 * duplicates, bad entries and a full text. Most tests start from Varo8, which prepares a fresh
 * configuration for a given mode.
 */
#include "config/signal_list.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace config {
namespace {

// Results the analyzer returns for a value-list text: one per plain piece (an array
// piece counts once here), one per order of a ranged piece, in text order.
std::vector<std::string> ResultsOfText(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  std::string piece;
  while (std::getline(ss, piece, ';')) {
    std::size_t sp = piece.find(" (");
    // A piece without a range gives one result, and so does the array range (0:31). Other ranges
    // are expanded below.
    if (sp == std::string::npos || piece.substr(sp) == " (0:31)") {
      out.push_back(piece.substr(0, sp));
      continue;
    }
    int a = 0, b = 0;
    char c1 = 0, c2 = 0, c3 = 0;
    // Reads "(1:2)" as bracket, number, colon, number, bracket. "HUAM1? (1:2)" then becomes
    // "HUAM1?#1" and "HUAM1?#2".
    std::stringstream r(piece.substr(sp + 1));
    r >> c1 >> a >> c2 >> b >> c3;
    EXPECT_TRUE(c1 == '(' && c2 == ':' && c3 == ')' && a <= b) << piece;
    for (int k = a; k <= b; ++k) out.push_back(piece.substr(0, sp) + "#" + std::to_string(k));
  }
  return out;
}

// What each item asks for, derived from the item alone.
std::vector<std::string> ResultsOfItems(const state::ConfigState& cfg) {
  std::vector<std::string> out;
  for (const state::SignalItem& it : cfg.signals.items) {
    const state::SignalEntry& e = *EntryOf(cfg, it);
    // A checked item carries its plot mark in the text, which must be cut off before the label is
    // split.
    std::string name(CutAtMark(it.text));
    if (e.variable) {
      // Skips the three letters of "Var", so "Var3" becomes "VAR?#3", the form ResultsOfText gives
      // for "VAR? (3:3)".
      out.push_back("VAR?#" + name.substr(3));
    } else if (e.harmonic()) {
      LabelParts p = SplitLabel(name);
      // The order follows the last dash and the channel comes from the label: "Uharm12-5" becomes
      // "HUAM12?#5".
      out.push_back(QueryForChannel(e, p.channel) + "#" + name.substr(name.rfind('-') + 1));
    } else {
      out.push_back(QueryForChannel(e, SplitLabel(name).channel));
    }
  }
  return out;
}

// Compares the sequence as well as the number, so results in the wrong order fail too. The text is
// printed on a mismatch.
void ExpectOneResultPerItem(const state::ConfigState& cfg) {
  EXPECT_EQ(ResultsOfText(cfg.signals.text), ResultsOfItems(cfg)) << cfg.signals.text;
}

std::vector<std::string> Texts(const state::ConfigState& cfg) {
  std::vector<std::string> out;
  for (const auto& it : cfg.signals.items) out.push_back(it.text);
  return out;
}

// Searches by stem because the channel number in a label changes: an entry is found under "Utrms"
// whether it stands at Utrms1 or Utrms2.
int EntryIndex(const state::ConfigState& cfg, const std::string& label_stem) {
  for (std::size_t i = 0; i < cfg.sig_list.size(); ++i) {
    if (SplitLabel(cfg.sig_list[i].label).stem == label_stem) return static_cast<int>(i);
  }
  ADD_FAILURE() << label_stem;
  return -1;
}

struct Step {
  const char* stem;  // catalogue entry, by label stem
  int channel;       // channel to move the entry to first (0 = leave)
  int from, to;      // order range for harmonic and variable entries
};

// The text after the picks and the rebuilt text can differ, since a pick appends a new piece while
// a rebuild joins neighbouring runs. Picking orders 1 to 5 and then 3 to 7 leaves (1:2) and (3:7),
// which a rebuild joins to (1:7).
struct PickCase {
  const char* name;
  int mode;
  std::vector<Step> steps;
  const char* text;        // value-list text after the picks
  const char* rebuilt;     // the text rebuilt from the items
  std::vector<std::string> items;
};

// Eight measuring channels, 17 display channels and wiring code 0 for both groups. With this
// wiring, stepping visits channels 1 to 8, 15 and 17.
state::ConfigState Varo8(int mode) {
  state::ConfigState cfg;
  cfg.rchan_num = 8;
  cfg.chan_num = 17;
  ComputeChannelTable(2, 8, 17, 0, 0, 0, 0, cfg.chnl);
  ResetCatalogue(cfg, mode);
  return cfg;
}

void MoveTo(state::ConfigState& cfg, int entry, int channel) {
  // NextChannel wraps round, so a channel that is not in use would never be reached. Forty steps
  // are more than one round of 17 channels and turn that case into a failure instead of an endless
  // loop.
  for (int guard = 0; guard < 40; ++guard) {
    if (SplitLabel(cfg.sig_list[static_cast<std::size_t>(entry)].label).channel == channel) return;
    NextChannel(cfg, entry);
  }
  ADD_FAILURE() << "channel " << channel << " not reachable";
}

TEST(SignalList, PickSequences) {
  const PickCase cases[] = {
      {"plain twice", kModeNormal, {{"Utrms", 0, 0, 0}, {"Utrms", 0, 0, 0}}, "UTRMS1?",
       "UTRMS1?", {"Utrms1"}},
      {"plain on another channel", kModeNormal, {{"Utrms", 0, 0, 0}, {"Utrms", 2, 0, 0}},
       "UTRMS1?;UTRMS2?", "UTRMS1?;UTRMS2?", {"Utrms1", "Utrms2"}},
      {"two-digit channel", kModeNormal, {{"Utrms", 15, 0, 0}, {"PFind/cap", 17, 0, 0}},
       "UTRMS15?;INCA17?", "UTRMS15?;INCA17?", {"Utrms15", "PFind/cap17"}},
      {"re-picked range", kModeCE, {{"Uharm", 0, 1, 5}, {"Uharm", 0, 3, 7}},
       "HUAM1? (1:2);HUAM1? (3:7)", "HUAM1? (1:7)",
       {"Uharm1-1", "Uharm1-2", "Uharm1-3", "Uharm1-4", "Uharm1-5", "Uharm1-6", "Uharm1-7"}},
      {"re-picked range after a plain item", kModeCE,
       {{"Utrms", 0, 0, 0}, {"Uharm", 0, 1, 3}, {"Ithd", 0, 0, 0}, {"Uharm", 0, 2, 2}},
       "UTRMS1?;HUAM1? (1:1);HUAM1? (3:3);HIHD1?;HUAM1? (2:2)",
       "UTRMS1?;HUAM1? (1:1);HUAM1? (3:3);HIHD1?;HUAM1? (2:2)",
       {"Utrms1", "Uharm1-1", "Uharm1-3", "Ithd1", "Uharm1-2"}},
      {"consecutive orders on different channels", kModeCE,
       {{"Uharm", 0, 5, 5}, {"Uharm", 2, 6, 6}}, "HUAM1? (5:5);HUAM2? (6:6)",
       "HUAM1? (5:5);HUAM2? (6:6)", {"Uharm1-5", "Uharm2-6"}},
      {"harmonic on a two-digit channel", kModeH100, {{"Uharm", 15, 5, 6}},
       "HUAM15? (5:6)", "HUAM15? (5:6)", {"Uharm15-5", "Uharm15-6"}},
      {"variables", kModeNormal, {{"Var", 0, 1, 3}, {"Var", 0, 2, 4}},
       "VAR? (1:1);VAR? (2:4)", "VAR? (1:4)", {"Var1", "Var2", "Var3", "Var4"}},
      {"order-to below order-from", kModeCE, {{"Iharm", 0, 4, 2}}, "HIAM1? (4:4)",
       "HIAM1? (4:4)", {"Iharm1-4"}},
      {"flicker arrays", kModeFlicker, {{"Uhw", 0, 0, 0}, {"d(t)", 2, 0, 0}, {"Pst", 0, 0, 0}},
       "FLRM1? (0:31);FLDC2? (0:31);FLST1?", "FLRM1? (0:31);FLDC2? (0:31);FLST1?",
       {"Uhw1", "d(t)2", "Pst1"}},
      {"analog and digital inputs", kModeNormal,
       {{"Ainput", 3, 0, 0}, {"Dinput", 0, 0, 0}, {"Finput", 0, 0, 0}},
       "AIVA3?;DIST1?;DIFQ1?", "AIVA3?;DIST1?;DIFQ1?", {"Ainput3", "Dinput1", "Finput1"}},
  };
  for (const PickCase& c : cases) {
    SCOPED_TRACE(c.name);
    state::ConfigState cfg = Varo8(c.mode);
    for (const Step& s : c.steps) {
      int e = EntryIndex(cfg, s.stem);
      if (s.channel) MoveTo(cfg, e, s.channel);
      // Pick takes the upper order by pointer and the step is const, so it gets a copy.
      int to = s.to;
      Pick(cfg, e, s.from, &to, 0);
      // Checked after each pick, not just at the end, so the step that breaks the match is the one
      // reported. A re-picked order moves to the end of the list: after 1 to 3, picking 2 again
      // leaves 1 and 3 in place and puts 2 last.
      ExpectOneResultPerItem(cfg);
    }
    EXPECT_EQ(cfg.signals.text, c.text);
    EXPECT_EQ(Texts(cfg), c.items);
    EXPECT_EQ(ValueListText(cfg, cfg.signals.items.size()), c.rebuilt);
  }
}

TEST(SignalList, RebuildKeepsTheChannelOfLabelsWithoutALetterBeforeTheDigit) {
  state::ConfigState cfg = Varo8(kModeNormal);
  // The items are set by hand while the catalogue still stands at channel 1. The queries for
  // channels 2 and 3 can therefore only come from the item labels, one of which also carries a
  // plot mark.
  cfg.signals.items = {{"PFind/cap2", 39, false}, {"Utrms3\x1bp80c2", 0, true}};
  EXPECT_EQ(ValueListText(cfg, 2), "INCA2?;UTRMS3?");
  state::ConfigState ce = Varo8(kModeCE);
  // Orders 5 and 6 share an entry and a channel, so they form one piece; the variable starts
  // another.
  ce.signals.items = {{"Uharm12-5", 1, false}, {"Uharm12-6", 1, false}, {"Var3", 18, false}};
  EXPECT_EQ(ValueListText(ce, 3), "HUAM12? (5:6);VAR? (3:3)");
  state::ConfigState fl = Varo8(kModeFlicker);
  fl.signals.items = {{"d(t)2", 4, false}};
  EXPECT_EQ(ValueListText(fl, 1), "FLDC2? (0:31)");
}

TEST(SignalList, DeletingRebuildsTheTextAndCompactsRuns) {
  state::ConfigState cfg = Varo8(kModeCE);
  int to = 5;
  Pick(cfg, 1, 1, &to, 0);  // Uharm1-1..5
  to = 7;
  Pick(cfg, 1, 3, &to, 0);
  EXPECT_EQ(cfg.signals.text, "HUAM1? (1:2);HUAM1? (3:7)");
  cfg.signals.selected = 3;  // Uharm1-4
  // Seven items with orders 1 to 7 are listed. Without order 4 the rebuild gives the runs 1 to 3
  // and 5 to 7, so the earlier split between 2 and 3 disappears as well.
  EXPECT_TRUE(DeleteItemFromList(cfg, 0));
  EXPECT_EQ(cfg.signals.text, "HUAM1? (1:3);HUAM1? (5:7)");
  ExpectOneResultPerItem(cfg);
  // Removes the items that belong to the selected item's entry, here the six orders left in both
  // runs.
  DeleteSame(cfg, 0);
  EXPECT_TRUE(cfg.signals.items.empty());
  EXPECT_EQ(cfg.signals.text, "");
  EXPECT_FALSE(DeleteItemFromList(cfg, 0));
}

TEST(SignalList, DeletingTheSameEntryKeepsTheOtherEntriesAndAGatedDigitalInput) {
  state::ConfigState cfg = Varo8(kModeCE);
  int to = 2;
  Pick(cfg, 1, 1, &to, 1);  // Uharm1-1..2
  Pick(cfg, 2, 1, &to, 1);  // Itrms1
  to = 6;
  Pick(cfg, 1, 5, &to, 1);  // Uharm1-5..6
  Pick(cfg, 16, 1, &to, 1);  // Dinput1
  cfg.signals.selected = 3;  // Uharm1-5
  // The two Uharm runs are separated by Itrms1, yet both go. Items of other entries keep their
  // sequence.
  DeleteSame(cfg, 1);
  EXPECT_EQ(Texts(cfg), (std::vector<std::string>{"Itrms1", "Dinput1"}));
  EXPECT_EQ(cfg.signals.text, "ITRMS1?;DIST1?");
  // The former index 3 lies beyond the two remaining items, so the selection returns to the start.
  EXPECT_EQ(cfg.signals.selected, 0);
  cfg.signals.selected = 1;
  // The selected item is now the digital input. With the second argument 1 it is kept, so neither
  // the list nor the selection changes.
  DeleteSame(cfg, 1);
  EXPECT_EQ(Texts(cfg), (std::vector<std::string>{"Itrms1", "Dinput1"}));
  EXPECT_EQ(cfg.signals.selected, 1);
}

TEST(SignalList, GatedLoggingKeepsItsDigitalInput) {
  state::ConfigState cfg = Varo8(kModeNormal);
  int to = 1;
  Pick(cfg, 34, 1, &to, 1);  // Dinput1
  Pick(cfg, 0, 1, &to, 1);   // Utrms1
  cfg.signals.selected = 0;
  // A refused deletion returns false and leaves items and text as they were.
  EXPECT_FALSE(DeleteItemFromList(cfg, 1));
  EXPECT_EQ(cfg.signals.items.size(), 2u);
  EXPECT_EQ(cfg.signals.text, "DIST1?;UTRMS1?");
  DeleteAll(cfg, 1);
  EXPECT_EQ(Texts(cfg), std::vector<std::string>{"Dinput1"});
  EXPECT_EQ(cfg.signals.text, "DIST1?");
  // With 0 as the second argument the digital input goes too.
  DeleteAll(cfg, 0);
  EXPECT_TRUE(cfg.signals.items.empty());
  EXPECT_EQ(cfg.signals.text, "");
}

TEST(SignalList, APickThatWouldOverflowTheTextIsRefusedWhole) {
  state::ConfigState cfg = Varo8(kModeH100);
  // One piece per channel and entry, "HIAM17? (1:1);" ~ 15 characters each.
  int refused = 0;
  for (int round = 0; round < 400 && refused == 0; ++round) {
    int e = round % 7;
    // Only odd orders are picked, so two orders of the same entry are never neighbours and can't
    // share a range. The order rises by 2 after seven rounds: rounds 0 to 6 use 1, rounds 7 to 13
    // use 3.
    int order = 1 + 2 * (round / 7);
    int to = order;
    if (order > 99) break;
    // A copy taken before the pick, to show that a refused pick leaves no partial change.
    state::SignalList before = cfg.signals;
    PickResult r = Pick(cfg, e, order, &to, 0);
    if (r == PickResult::kTooLong) {
      ++refused;
      EXPECT_EQ(cfg.signals.items.size(), before.items.size());
      EXPECT_EQ(cfg.signals.text, before.text);
    }
    EXPECT_LE(cfg.signals.text.size(), state::kValueListMax);
  }
  // The loop stops at the first refusal, so 1 means the limit was reached before the orders ran
  // past 99.
  EXPECT_EQ(refused, 1);
  ExpectOneResultPerItem(cfg);
}

TEST(SignalList, ChannelChoiceStepsThroughChannelsInUse) {
  struct Case {
    const char* name;
    int model, rchan, chan, wire1, wire2;
    const char* stem;
    // Return values of successive calls, starting from channel 1. With code 0/0 the step after 8
    // goes to 15, then to 17 and back to 1. A single channel returns itself, and a variable, which
    // has no channel, gives 0.
    std::vector<int> visits;
  } cases[] = {
      {"VARO8 code 0/0", 2, 8, 17, 0, 0, "Utrms", {2, 3, 4, 5, 6, 7, 8, 15, 17, 1}},
      {"VARO8 code 8/8", 2, 8, 17, 8, 8, "Utrms", {5, 1, 5}},
      {"VARO4 code 2", 1, 4, 14, 2, 0, "Utrms", {2, 3, 4, 5, 6, 13, 14, 1}},
      {"VARO1", 0, 1, 1, 0, 0, "Utrms", {1, 1}},
      {"analog inputs", 1, 4, 14, 0, 0, "Ainput", {2, 3, 4, 1}},
      {"digital inputs", 1, 4, 14, 0, 0, "Dinput", {1, 1}},
      {"variable", 1, 4, 14, 0, 0, "Var", {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state::ConfigState cfg;
    cfg.rchan_num = c.rchan;
    cfg.chan_num = c.chan;
    ComputeChannelTable(c.model, c.rchan, c.chan, c.wire1, 0, c.wire2, 0, cfg.chnl);
    ResetCatalogue(cfg, kModeNormal);
    int e = EntryIndex(cfg, c.stem);
    std::vector<int> got;
    for (std::size_t i = 0; i < c.visits.size(); ++i) got.push_back(NextChannel(cfg, e));
    EXPECT_EQ(got, c.visits);
  }
}

TEST(SignalList, ChannelChoiceEndsWithNoChannelInUse) {
  state::ConfigState cfg;
  cfg.chan_num = 17;
  CalculateChannelsFromWiringV8(6, 0, 17, cfg.chnl);  // no channel at all
  ResetCatalogue(cfg, kModeNormal);
  // With no channel in use the search must still end; it falls back to channel 1.
  EXPECT_EQ(NextChannel(cfg, 0), 1);
  EXPECT_EQ(cfg.sig_list[0].label, "Utrms1");
  // A label beyond the display channels (left from a larger model) wraps.
  ComputeChannelTable(1, 4, 14, 0, 0, 0, 0, cfg.chnl);
  cfg.chan_num = 14;
  // Channel 17 was valid with 17 display channels but lies beyond the 14 set now.
  cfg.sig_list[0].label = "Utrms17";
  EXPECT_EQ(NextChannel(cfg, 0), 1);
}

TEST(SignalList, PlotMarks) {
  state::SignalItem item{"Utrms1", 0, false};
  EXPECT_TRUE(CheckItemMark(item, true, false));
  // The mark is appended to the label as an escape sequence ending in its number. The letter p is
  // not a hex digit, so it ends the \x1b escape in the literal.
  EXPECT_EQ(item.text, "Utrms1\x1bp80c1");
  std::vector<int> marks;
  // Starting from mark 1, six steps pass through 2 to 6 and wrap back to 1. The item's value must
  // not change with the mark.
  for (int i = 0; i < 6; ++i) {
    AdvanceMark(item);
    marks.push_back(MarkOf(item.text));
  }
  EXPECT_EQ(marks, (std::vector<int>{2, 3, 4, 5, 6, 1}));
  EXPECT_EQ(item.value, 0);
  EXPECT_TRUE(CheckItemMark(item, false, false));
  EXPECT_EQ(item.text, "Utrms1");
  AdvanceMark(item);  // unchecked: no mark
  EXPECT_EQ(item.text, "Utrms1");
  // With the last argument true the check is refused: the item stays unchecked and gets no mark.
  EXPECT_FALSE(CheckItemMark(item, true, true));
  EXPECT_FALSE(item.checked);
  EXPECT_EQ(item.text, "Utrms1");
}

TEST(SignalList, DuplicateCheckIgnoresTheMarkAndReturnsDuplicate) {
  state::ConfigState cfg = Varo8(kModeNormal);
  int to = 1;
  EXPECT_EQ(Pick(cfg, 0, 1, &to, 0), PickResult::kAdded);
  // Puts a mark into the stored text, so the next pick finds its duplicate only if the mark is
  // left out of the comparison.
  CheckItemMark(cfg.signals.items[0], true, false);
  EXPECT_EQ(Pick(cfg, 0, 1, &to, 0), PickResult::kDuplicate);
  // An index beyond the catalogue is reported and adds nothing.
  EXPECT_EQ(Pick(cfg, 99, 1, &to, 0), PickResult::kBadEntry);
  EXPECT_EQ(cfg.signals.items.size(), 1u);
}

TEST(SignalList, ResetCatalogueRestoresChannelOneAndLeavesTransientsAlone) {
  state::ConfigState cfg = Varo8(kModeNormal);
  NextChannel(cfg, 0);
  EXPECT_EQ(cfg.sig_list[0].label, "Utrms2");
  // In transient mode the call returns false and the label stays at channel 2; in normal mode it
  // returns true and the label is back at channel 1.
  EXPECT_FALSE(ResetCatalogue(cfg, kModeTransient));
  EXPECT_EQ(cfg.sig_list[0].label, "Utrms2");
  EXPECT_TRUE(ResetCatalogue(cfg, kModeNormal));
  EXPECT_EQ(cfg.sig_list[0].label, "Utrms1");
}

}  // namespace
}  // namespace config
