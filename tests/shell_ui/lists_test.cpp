// Rings and list boxes, text boxes, graphs, strip charts and the stdio window.
#include <cstdint>
#include <functional>
#include <limits>

#include "fixture.h"
#include "tests/support/case_name.h"

namespace ui_test {
namespace {

// Each test starts with a freshly loaded main panel whose list boxes are empty. The member p holds
// the runtime handle, not the resource id kMain.
class ListTest : public UiTest {
 protected:
  void SetUp() override { p = Load(kMain); }
  std::vector<std::string> Labels(int control) {
    std::vector<std::string> out;
    const auto view = ui.ViewControl(p, control);
    for (const auto& item : view->items) out.push_back(item.label);
    return out;
  }
  int p = 0;
};

TEST_F(ListTest, LabelsKeepEscapeCodesAndEveryByte) {
  const std::string marked = "Urms1\x1bp80c3";
  // The literal is split after \x1b because the f that follows is a hex digit and would become
  // part of the escape. The p in the other codes is not one, so those need no split.
  const std::string grey = "\x1b" "fgA0A0A0ASRL1\x1bp120l\xb0 no reply";
  ASSERT_EQ(ui.InsertItem(p, kList, -1, marked, 4), ui::kOk);
  ASSERT_EQ(ui.InsertItem(p, kList, -1, grey, 5), ui::kOk);
  std::string label;
  ui.ItemLabel(p, kList, 0, &label);
  EXPECT_EQ(label, marked);
  ui.ItemLabel(p, kList, 1, &label);
  EXPECT_EQ(label, grey);
  ASSERT_EQ(ui.ReplaceItem(p, kList, 0, "Urms1", 4), ui::kOk);
  EXPECT_EQ(Labels(kList), (std::vector<std::string>{"Urms1", grey}));
}

// The selection follows "d" from index 1 to 2 when "a" goes in before it, and to 3 when "c" does.
// An index of 5 is refused with four items in the list, and so is a string value in a list of
// ints. Neither refused call changes the list.
TEST_F(ListTest, InsertAtIndexOrEndAndTheSelectionStaysOnItsItem) {
  ui.InsertItem(p, kList, -1, "b", 2);
  ui.InsertItem(p, kList, -1, "d", 4);
  ui.SetActiveIndex(p, kList, 1);  // "d"
  ui.InsertItem(p, kList, 0, "a", 1);
  ui.InsertItem(p, kList, 2, "c", 3);
  EXPECT_EQ(ui.InsertItem(p, kList, 5, "x", 9), ui::kErrBadIndex);
  EXPECT_EQ(ui.InsertItem(p, kList, -1, "x", std::string("9")), ui::kErrBadValue);
  EXPECT_EQ(Labels(kList), (std::vector<std::string>{"a", "b", "c", "d"}));
  int active = 0, value = 0;
  ui.GetActiveIndex(p, kList, &active);
  EXPECT_EQ(active, 3);
  ui.GetInt(p, kList, &value);
  EXPECT_EQ(value, 4);
  int index = 0;
  // The search compares numerically, so 3.0 finds the int 3.
  EXPECT_EQ(ui.IndexOfValue(p, kList, 3.0, &index), ui::kOk);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(ui.IndexOfValue(p, kList, 7, &index), ui::kErrBadValue);
  // A failed search also overwrites the index with -1, so the earlier 2 does not survive.
  EXPECT_EQ(index, -1);
}

struct DeleteCase {
  const char* name;
  int index, count, rc;
  std::vector<std::string> left;
  int active;  // selection after; it was on "c"
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from ListTest.
class DeleteTest : public ListTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteTest, DeleteItems) {
  const DeleteCase& c = GetParam();
  for (const char* s : {"a", "b", "c", "d", "e"}) ui.InsertItem(p, kList, -1, s, 0);
  ui.SetActiveIndex(p, kList, 2);
  EXPECT_EQ(ui.DeleteItems(p, kList, c.index, c.count), c.rc);
  EXPECT_EQ(Labels(kList), c.left);
  int active = 0;
  ui.GetActiveIndex(p, kList, &active);
  EXPECT_EQ(active, c.active);
}

// A count of -1 means up to the end, which may be nothing: index 5 of five items succeeds. A range
// that doesn't fit is refused whole, and 1 plus the largest int must not overflow in that check.
// If an item before the selection goes, the index drops with it, from 2 to 1. If the selected item
// itself goes, the index stays where it was, now on "e", or falls back to the last item left, or
// to -1 in an empty list.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteTest,
    ::testing::Values(
        DeleteCase{"One", 1, 1, ui::kOk, {"a", "c", "d", "e"}, 1},
        DeleteCase{"ToTheEnd", 3, -1, ui::kOk, {"a", "b", "c"}, 2},
        DeleteCase{"TheSelectedOne", 2, 2, ui::kOk, {"a", "b", "e"}, 2},
        DeleteCase{"SelectedAtTheEnd", 1, -1, ui::kOk, {"a"}, 0},
        DeleteCase{"All", 0, -1, ui::kOk, {}, -1},
        DeleteCase{"PastTheEnd", 4, 2, ui::kErrBadIndex, {"a", "b", "c", "d", "e"}, 2},
        DeleteCase{"NegativeIndex", -1, 1, ui::kErrBadIndex, {"a", "b", "c", "d", "e"}, 2},
        DeleteCase{"HugeCount", 1, std::numeric_limits<int>::max(), ui::kErrBadIndex,
                   {"a", "b", "c", "d", "e"}, 2},
        DeleteCase{"NothingAtTheEnd", 5, -1, ui::kOk, {"a", "b", "c", "d", "e"}, 2}),
    test_support::ByName());

TEST_F(ListTest, CheckMarksAndTheirCount) {
  for (int i = 0; i < 4; ++i) ui.InsertItem(p, kList, -1, "v" + std::to_string(i), i);
  ui.CheckItem(p, kList, 1, true);
  ui.CheckItem(p, kList, 3, true);
  // Checking an item twice still counts it once, so the total is 2.
  ui.CheckItem(p, kList, 3, true);
  int count = 0;
  ui.CheckedCount(p, kList, &count);
  EXPECT_EQ(count, 2);
  // The deleted item was checked, so its mark leaves the count, while the mark on "v3" moves with
  // the item from index 3 to 2.
  ui.DeleteItems(p, kList, 1, 1);
  ui.CheckedCount(p, kList, &count);
  EXPECT_EQ(count, 1);
  bool checked = false;
  ui.IsItemChecked(p, kList, 2, &checked);  // "v3" moved up
  EXPECT_TRUE(checked);
  EXPECT_EQ(ui.CheckItem(p, kList, 3, true), ui::kErrBadIndex);
  // With an item present, index 0 is valid, so the error below can only come from the list having
  // no check marks.
  ui.InsertItem(p, kPlain, -1, "x", 1);
  EXPECT_EQ(ui.CheckItem(p, kPlain, 0, true), ui::kErrBadAttribute);
  EXPECT_EQ(ui.CheckItem(p, kNum, 0, true), ui::kErrBadAttribute);
}

TEST_F(ListTest, RingValueFollowsItsChosenItem) {
  int value = 0, active = 0;
  ui.SetActiveIndex(p, kRing, 2);
  ui.GetInt(p, kRing, &value);
  EXPECT_EQ(value, 3);
  ui.SetValue(p, kRing, 2);
  ui.GetActiveIndex(p, kRing, &active);
  EXPECT_EQ(active, 1);
  // "c" is now the only item, so the ring selects it and its value becomes 3. Inserting "z" in
  // front then moves the selection to index 1 and leaves the value alone.
  ui.DeleteItems(p, kRing, 0, 2);  // the chosen item goes; "c" remains
  ui.GetInt(p, kRing, &value);
  EXPECT_EQ(value, 3);
  ui.InsertItem(p, kRing, 0, "z", 26);
  ui.GetInt(p, kRing, &value);
  EXPECT_EQ(value, 3);
}

TEST_F(ListTest, OperatorCheckingAnItemTellsTheCallbackWhichOne) {
  ui.InsertItem(p, kList, -1, "a", 1);
  ui.InsertItem(p, kList, -1, "b\x1bp80c1", 2);
  ASSERT_EQ(ui.UserCheckItem(p, kList, 1, true), ui::kOk);
  ASSERT_EQ(ui.UserCheckItem(p, kList, 1, false), ui::kOk);
  // Each operator action reports a value change and then a commit, with the item index in data1
  // and the new state in data2. The two inserts above made no calls, or they would be in this
  // list.
  EXPECT_EQ(calls, (std::vector<Call>{{p, kList, Event::ValueChanged, 1, 1},
                                      {p, kList, Event::Commit, 1, 1},
                                      {p, kList, Event::ValueChanged, 1, 0},
                                      {p, kList, Event::Commit, 1, 0}}));
  bool checked = true;
  ui.IsItemChecked(p, kList, 1, &checked);
  EXPECT_FALSE(checked);
  EXPECT_EQ(ui.UserCheckItem(p, kList, 2, true), ui::kErrBadIndex);
  EXPECT_EQ(ui.UserCheckItem(p, kPlain, 0, true), ui::kErrBadAttribute);
}

TEST_F(ListTest, ClicksOnItemsSelectThemBeforeTheCallbackRuns) {
  for (const char* s : {"a", "b", "c"}) ui.InsertItem(p, kList, -1, s, 0);
  int seen = -1;
  on_call = [&](int, int c, Event) {
    // The index is read inside the callback, so the test sees the selection as a handler would,
    // not as it stands after the click.
    if (c == kList) ui.GetActiveIndex(p, kList, &seen);
    return 0;
  };
  ui.UserRightClick(p, kList, 2);
  EXPECT_EQ(seen, 2);
  ui.UserDoubleClick(p, kList, 1);
  EXPECT_EQ(seen, 1);
  ui.UserSelectItem(p, kList, 0);
  // A right click moves the selection without reporting a value change. A double click reports the
  // change before the click itself, and a plain selection reports the change and then a commit.
  EXPECT_EQ(calls, (std::vector<Call>{{p, kList, Event::RightClick, 2, 0},
                                      {p, kList, Event::ValueChanged, 1, 0},
                                      {p, kList, Event::LeftDoubleClick, 1, 0},
                                      {p, kList, Event::ValueChanged, 0, 0},
                                      {p, kList, Event::Commit, 0, 0}}));
  EXPECT_EQ(ui.UserRightClick(p, kList, 3), ui::kErrBadIndex);
}

TEST_F(ListTest, ArrowKeysMoveTheSelectionUnlessTheCallbackSwallowsThem) {
  for (const char* s : {"a", "b", "c"}) ui.InsertItem(p, kList, -1, s, 0);
  on_call = [](int, int c, Event e) { return c == kList && e == Event::KeyPress ? 0 : 0; };
  ui.UserControlKey(p, kList, ui::kKeyDown);
  int active = 0;
  ui.GetActiveIndex(p, kList, &active);
  EXPECT_EQ(active, 1);
  // The key goes to the control first, then to the panel as control 0, and only then moves the
  // selection. A key press has the key code in data1, while the value change has the new index,
  // and no commit follows.
  EXPECT_EQ(calls, (std::vector<Call>{{p, kList, Event::KeyPress, ui::kKeyDown, 0},
                                      {p, 0, Event::KeyPress, ui::kKeyDown, 0},
                                      {p, kList, Event::ValueChanged, 1, 0}}));
  calls.clear();
  // A non-zero result from the control's callback ends the key press there: the panel is not asked
  // and the selection stays at 1.
  on_call = [](int, int c, Event e) { return c == kList && e == Event::KeyPress ? 1 : 0; };
  ui.UserControlKey(p, kList, ui::kKeyDown);
  ui.GetActiveIndex(p, kList, &active);
  EXPECT_EQ(active, 1);
  EXPECT_EQ(calls, (std::vector<Call>{{p, kList, Event::KeyPress, ui::kKeyDown, 0}}));
}

// ---- text boxes ---------------------------------------------------------------------------

TEST_F(ListTest, TextBoxIsLineOrientedAndTrimsItsOldestLines) {
  // With a limit of 3, five appends leave rows 2 to 4.
  ui.SetAttr(p, kTextBox, ui::Attr::MaxLines, 3);
  for (int i = 0; i < 5; ++i) ui.AppendLine(p, kTextBox, "row " + std::to_string(i));
  EXPECT_EQ(ui.ViewControl(p, kTextBox)->lines,
            (std::vector<std::string>{"row 2", "row 3", "row 4"}));
  // In a full box the new first line is itself the oldest, so it is trimmed at once and the box
  // looks unchanged.
  ui.InsertLine(p, kTextBox, 0, "header");  // the oldest line goes, wherever it is
  EXPECT_EQ(ui.ViewControl(p, kTextBox)->lines,
            (std::vector<std::string>{"row 2", "row 3", "row 4"}));
  // Zero lifts the limit, so the two lines that the next insert splits into bring the box to five.
  ui.SetAttr(p, kTextBox, ui::Attr::MaxLines, 0);
  ui.InsertLine(p, kTextBox, 1, "a\nb");
  EXPECT_EQ(ui.ViewControl(p, kTextBox)->lines,
            (std::vector<std::string>{"row 2", "a", "b", "row 3", "row 4"}));
  int n = 0, len = 0;
  ui.LineCount(p, kTextBox, &n);
  EXPECT_EQ(n, 5);
  ui.LineLength(p, kTextBox, 3, &len);
  EXPECT_EQ(len, 5);
  std::vector<std::string> window;
  ASSERT_EQ(ui.GetLines(p, kTextBox, 3, -1, &window), ui::kOk);
  EXPECT_EQ(window, (std::vector<std::string>{"row 3", "row 4"}));
  // A count past the end, however large, ends at the last line.
  ASSERT_EQ(ui.GetLines(p, kTextBox, 3, std::numeric_limits<int>::max(), &window), ui::kOk);
  EXPECT_EQ(window, (std::vector<std::string>{"row 3", "row 4"}));
  // Unlike GetLines, which stops at the last line, DeleteLines refuses a count that runs past the
  // end and removes nothing.
  EXPECT_EQ(ui.DeleteLines(p, kTextBox, 1, std::numeric_limits<int>::max()), ui::kErrBadIndex);
  // This takes out "a" and "b" and leaves three lines, so "row 3" is at index 1 and index 3 no
  // longer exists.
  EXPECT_EQ(ui.DeleteLines(p, kTextBox, 1, 2), ui::kOk);
  std::string line;
  ui.GetLine(p, kTextBox, 1, &line);
  EXPECT_EQ(line, "row 3");
  EXPECT_EQ(ui.GetLine(p, kTextBox, 3, &line), ui::kErrBadIndex);
  EXPECT_EQ(ui.DeleteLines(p, kTextBox, 2, 2), ui::kErrBadIndex);
  // A final newline ends the last line and does not start an empty one, so the text reads back
  // without it.
  ui.ResetTextBox(p, kTextBox, "x\ny\n");
  std::string all;
  ui.GetString(p, kTextBox, &all);
  EXPECT_EQ(all, "x\ny");
  // Resetting to an empty text leaves no lines at all, whereas appending an empty string adds one
  // empty line, as the next test expects.
  ui.ResetTextBox(p, kTextBox, "");
  ui.LineCount(p, kTextBox, &n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(ui.AppendLine(p, kList, "no"), ui::kErrBadAttribute);
}

// A row handed over (moved) must land exactly as a copied one would.
TEST_F(ListTest, MovedAndCopiedLinesSplitAlike) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // A 4096-character string lies on the heap in common standard libraries, so a move hands over
  // its buffer instead of copying characters.
  const Case cases[] = {
      {"", {""}},
      {"one", {"one"}},
      {"a\nb", {"a", "b"}},
      {"a\n", {"a"}},
      {"\n", {""}},
      {std::string(4096, 'v'), {std::string(4096, 'v')}},
  };
  for (const Case& c : cases) {
    // The trace is cut to 16 characters so that the long case does not flood a failure message.
    SCOPED_TRACE(c.text.substr(0, 16));
    for (bool moved : {false, true}) {
      ui.ResetTextBox(p, kTextBox, "");
      std::string text = c.text;
      ASSERT_EQ(moved ? ui.AppendLine(p, kTextBox, std::move(text))
                      : ui.AppendLine(p, kTextBox, text),
                ui::kOk);
      // Only the copied string is checked afterwards, because the content of a moved-from string
      // is unspecified.
      if (!moved) {
        EXPECT_EQ(text, c.text);
      }
      EXPECT_EQ(ui.ViewControl(p, kTextBox)->lines, c.lines);
    }
  }
  std::string kept = "stays";
  // The box holds one line here, so index 9 is refused for a moved string just as it is for a
  // copied one.
  EXPECT_EQ(ui.InsertLine(p, kTextBox, 9, std::move(kept)), ui::kErrBadIndex);
  EXPECT_EQ(ui.AppendLine(p, kList, std::string("no")), ui::kErrBadAttribute);
}

TEST_F(ListTest, LongFeedKeepsTheNewestLinesInOrder) {
  ui.ResetTextBox(p, kTextBox, "header");
  // A run table keeps its header and drops the oldest row as each new one comes.
  for (int i = 0; i < 5000; ++i) {
    std::string row = "row " + std::to_string(i);
    ui.AppendLine(p, kTextBox, std::move(row));
    // Deleting starts when row 40 has made 41 rows, so the box stays at the header plus 40 rows
    // from then on.
    if (i >= 40) ui.DeleteLines(p, kTextBox, 1, 1);
  }
  const auto lines = ui.ViewControl(p, kTextBox)->lines;
  ASSERT_EQ(lines.size(), 41u);
  EXPECT_EQ(lines.front(), "header");
  for (int k = 1; k <= 40; ++k) EXPECT_EQ(lines[k], "row " + std::to_string(4959 + k));
}

// Rolling a row in hands back the row that left, in the same order as append + delete.
TEST_F(ListTest, RolledLinesKeepTheHeaderAndHandBackTheOldest) {
  ui.ResetTextBox(p, kTextBox, "header");
  std::string none = "kept";
  EXPECT_EQ(ui.RollLine(p, kTextBox, 1, &none), ui::kErrBadIndex);
  EXPECT_EQ(none, "kept");
  EXPECT_EQ(ui.ViewControl(p, kTextBox)->lines, (std::vector<std::string>{"header"}));
  for (int i = 0; i < 3; ++i) ui.AppendLine(p, kTextBox, "row " + std::to_string(i));
  for (int i = 3; i < 500; ++i) {
    std::string row = "row " + std::to_string(i);
    // The same string serves both ways: it brings the new row in and comes back holding the
    // removed one. With three rows in the box, rolling in row 3 returns row 0.
    ASSERT_EQ(ui.RollLine(p, kTextBox, 1, &row), ui::kOk);
    ASSERT_EQ(row, "row " + std::to_string(i - 3));
  }
  EXPECT_EQ(ui.ViewControl(p, kTextBox)->lines,
            (std::vector<std::string>{"header", "row 497", "row 498", "row 499"}));
  std::string fresh = "new";
  ASSERT_EQ(ui.RollLine(p, kTextBox, 2, &fresh), ui::kOk);
  EXPECT_EQ(fresh, "row 498");
  EXPECT_EQ(ui.ViewControl(p, kTextBox)->lines,
            (std::vector<std::string>{"header", "row 497", "row 499", "new"}));
  std::string row = "x";
  EXPECT_EQ(ui.RollLine(p, kList, 1, &row), ui::kErrBadAttribute);
}

// What a front end does with TextBoxChanges: a copy brought up to date.
std::vector<std::string> Follow(std::vector<std::string> copy, const ui::TextChanges& ch) {
  if (ch.whole) return ch.lines;
  // The edits have to be applied in order, because each index counts lines as the earlier edits
  // left them.
  for (const ui::TextEdit& e : ch.edits) {
    const auto at = copy.begin() + e.index;
    // The result of erase points just behind the removed lines, which is where the new ones
    // belong. With nothing removed it is a plain insert, and with nothing inserted a plain delete.
    copy.insert(copy.erase(at, at + e.removed), e.inserted.begin(), e.inserted.end());
  }
  return copy;
}

// A copy that follows the box through its edits stays equal to it under every kind of
// change, needing the whole box only after a replacement.
TEST_F(ListTest, TextBoxChangesBringACopyUpToDateEditByEdit) {
  struct Step {
    const char* name;
    std::function<void()> act;
    bool whole;
  };
  std::string roll = "rolled in";
  // The steps build on each other, so their order matters. After the delete the box holds
  // "header", "inserted" and "row 3"; the roll drops "inserted" and adds its own line; the limit
  // of 2 then drops the header. The next append pushes out "row 3", which needs a removal and an
  // insertion to be reported. Only the reset and the value set replace the whole text.
  const Step steps[] = {
      {"reset", [&] { ui.ResetTextBox(p, kTextBox, "header"); }, true},
      {"append", [&] { ui.AppendLine(p, kTextBox, "row 1"); }, false},
      {"append two at once", [&] { ui.AppendLine(p, kTextBox, "row 2\nrow 3"); }, false},
      {"insert inside", [&] { ui.InsertLine(p, kTextBox, 1, "inserted"); }, false},
      {"delete", [&] { ui.DeleteLines(p, kTextBox, 2, 2); }, false},
      {"roll", [&] { ui.RollLine(p, kTextBox, 1, &roll); }, false},
      {"trim by a limit", [&] { ui.SetAttr(p, kTextBox, ui::Attr::MaxLines, 2); }, false},
      {"append past the limit", [&] { ui.AppendLine(p, kTextBox, "row 4"); }, false},
      {"set as a value", [&] { ui.SetValue(p, kTextBox, std::string("a\nb")); }, true},
  };
  std::vector<std::string> copy;
  // The starting revision is taken before the first step, while the copy is still empty.
  std::uint64_t seen = ui.ViewControl(p, kTextBox)->text_revision;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    ui::TextChanges ch;
    ASSERT_EQ(ui.TextBoxChanges(p, kTextBox, seen, &ch), ui::kOk);
    EXPECT_EQ(ch.whole, step.whole);
    copy = Follow(copy, ch);
    const auto view = ui.ViewControl(p, kTextBox);
    EXPECT_EQ(copy, view->lines);
    EXPECT_EQ(ch.revision, view->text_revision);
    EXPECT_GT(ch.revision, seen);
    // The revision has to move along with the copy, or the next request would return edits that
    // are already applied.
    seen = ch.revision;
  }
  ui::TextChanges none;
  ASSERT_EQ(ui.TextBoxChanges(p, kTextBox, seen, &none), ui::kOk);
  EXPECT_FALSE(none.whole);
  EXPECT_TRUE(none.edits.empty());
  // A copy never seen, or one so far behind that its edits are gone, gets the whole box.
  for (std::uint64_t since : {std::uint64_t{0}, seen + 1}) {
    // The revision seen + 1 is one the box has not reached yet, so no list of edits can lead on
    // from it.
    ui::TextChanges ch;
    ASSERT_EQ(ui.TextBoxChanges(p, kTextBox, since, &ch), ui::kOk);
    EXPECT_TRUE(ch.whole) << since;
  }
  // The box still holds only two lines, but a thousand appends are more than the kept edits cover.
  // The copy last updated at seen therefore gets the whole text.
  for (int i = 0; i < 1000; ++i) ui.AppendLine(p, kTextBox, "row");
  ui::TextChanges late;
  ASSERT_EQ(ui.TextBoxChanges(p, kTextBox, seen, &late), ui::kOk);
  EXPECT_TRUE(late.whole);
  EXPECT_EQ(Follow(copy, late), ui.ViewControl(p, kTextBox)->lines);
  EXPECT_TRUE(ui.ViewControl(p, kTextBox, ui::ViewDetail::NoLines)->lines.empty());
  EXPECT_EQ(ui.TextBoxChanges(p, kList, 0, &late), ui::kErrBadAttribute);
}

// ---- graphs and strip charts --------------------------------------------------------------

TEST_F(ListTest, PlotsHaveHandlesAndCanBeDeletedOneByOne) {
  int a = ui.PlotXY(p, kGraph, {1, 2}, {3, 4}, 0xFF0000);
  int b = ui.PlotY(p, kGraph, {5, 6, 7}, 0x00FF00);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  EXPECT_NE(a, b);
  // One x value against two y values is refused, since the points come in pairs.
  EXPECT_EQ(ui.PlotXY(p, kGraph, {1}, {1, 2}, 0), ui::kErrBadValue);
  EXPECT_EQ(ui.PlotY(p, kStrip, {1}, 0), ui::kErrBadAttribute);
  EXPECT_EQ(ui.DeletePlots(p, kGraph, a), ui::kOk);
  auto view = ui.ViewControl(p, kGraph);
  ASSERT_EQ(view->plots.size(), 1u);
  EXPECT_EQ(view->plots[0].y, (std::vector<double>{5, 6, 7}));
  // The handle of a deleted plot is not accepted again, while the call without a handle clears
  // whatever is left.
  EXPECT_EQ(ui.DeletePlots(p, kGraph, a), ui::kErrBadIndex);
  EXPECT_EQ(ui.DeletePlots(p, kGraph), ui::kOk);
  EXPECT_TRUE(ui.ViewControl(p, kGraph)->plots.empty());
  // A fixed range whose ends are equal has no height and is refused.
  EXPECT_EQ(ui.SetAxisScaling(p, kGraph, false, false, 2, 2), ui::kErrBadValue);
  EXPECT_EQ(ui.SetAxisScaling(p, kStrip, false, false, -5, 5), ui::kOk);
  view = ui.ViewControl(p, kStrip);
  EXPECT_FALSE(view->y_autoscale);
  EXPECT_EQ(view->y_max, 5);
}

TEST_F(ListTest, PlotsKeepTheirStyleAndTheGraphItsYMapping) {
  ASSERT_GT(ui.PlotXY(p, kGraph, {1, 2}, {3, 4}, 0xFF0000), 0);
  ASSERT_GT(ui.PlotXY(p, kGraph, {50, 100}, {230, -1.5}, 0xFF0000, ui::PlotStyle::Bars), 0);
  ASSERT_GT(ui.PlotY(p, kGraph, {7, 8}, 0x00FF00, ui::PlotStyle::Bars), 0);
  ASSERT_EQ(ui.SetAttr(p, kGraph, ui::Attr::YLogScale, 1), ui::kOk);
  auto view = ui.ViewControl(p, kGraph);
  ASSERT_EQ(view->plots.size(), 3u);
  EXPECT_EQ(view->plots[0].style, ui::PlotStyle::Line);
  EXPECT_EQ(view->plots[1].style, ui::PlotStyle::Bars);
  // The bars keep -1.5 although the axis is logarithmic, so the scale changes only the mapping and
  // not the stored points.
  EXPECT_EQ(view->plots[1].y, (std::vector<double>{230, -1.5}));
  EXPECT_EQ(view->plots[2].style, ui::PlotStyle::Bars);
  EXPECT_TRUE(view->y_log);
  ASSERT_EQ(ui.SetAttr(p, kGraph, ui::Attr::YLogScale, 0), ui::kOk);
  EXPECT_FALSE(ui.ViewControl(p, kGraph)->y_log);
  EXPECT_EQ(ui.SetAttr(p, kStrip, ui::Attr::YLogScale, 1), ui::kErrBadAttribute);
}

TEST_F(ListTest, StripChartSpreadsGroupsOverTracesAndKeepsABoundedHistory) {
  // Two traces, five points per screen: at most fifty points per trace are kept.
  for (int i = 0; i < 60; ++i)
    ASSERT_EQ(ui.PlotStrip(p, kStrip, {double(i), -double(i)}), ui::kOk);
  // This is a copy of the traces, so it has to be fetched again after the next plot call. Of the
  // 60 points the first ten are gone, which puts 10 at the front.
  auto traces = ui.ViewControl(p, kStrip)->traces;
  ASSERT_EQ(traces.size(), 2u);
  ASSERT_EQ(traces[0].size(), 50u);
  EXPECT_EQ(traces[0].front(), 10);
  EXPECT_EQ(traces[0].back(), 59);
  EXPECT_EQ(traces[1].back(), -59);
  // The values go to the traces in turn: 100 and 101 to the first, 200 and 201 to the second.
  ASSERT_EQ(ui.PlotStrip(p, kStrip, {100, 200, 101, 201}), ui::kOk);  // two points at once
  traces = ui.ViewControl(p, kStrip)->traces;
  EXPECT_EQ(traces[0].back(), 101);
  EXPECT_EQ(traces[1].back(), 201);
  // Three values do not divide evenly over two traces, and an empty group is refused as well.
  EXPECT_EQ(ui.PlotStrip(p, kStrip, {1, 2, 3}), ui::kErrBadValue);
  EXPECT_EQ(ui.PlotStrip(p, kStrip, {}), ui::kErrBadValue);
  // A smaller screen trims the stored history at once, to ten screens of one point.
  ui.SetAttr(p, kStrip, ui::Attr::PointsPerScreen, 1);
  EXPECT_EQ(ui.ViewControl(p, kStrip)->traces[0].size(), 10u);
  ui.ClearStrip(p, kStrip);
  EXPECT_TRUE(ui.ViewControl(p, kStrip)->traces[1].empty());
}

// ---- stdio window -------------------------------------------------------------------------

TEST_F(ListTest, StdioJoinsPartialLinesAndKeepsAtMostMaxLines) {
  ui.ConfigureStdio(3, false, false, 0, 120);
  // The text "a" has no newline, so "b" continues it as "ab". With "c", an empty line and the open
  // "d" that makes four lines, and the limit of 3 drops "ab".
  ui.StdioPrint("a");
  ui.StdioPrint("b\nc\n");
  ui.StdioPrint("\n");
  ui.StdioPrint("d");
  auto view = ui.ViewStdio();
  EXPECT_EQ(view.lines, (std::vector<std::string>{"c", "", "d"}));
  EXPECT_FALSE(view.bring_to_front);
  EXPECT_EQ(view.top, 120);
  // The open line "d" is completed to "de", and the newline adds no empty line after it.
  ui.StdioPrint("e\n");
  EXPECT_EQ(ui.ViewStdio().lines.back(), "de");
  ui.StdioClear();
  ui.StdioPrint("f");
  EXPECT_EQ(ui.ViewStdio().lines, (std::vector<std::string>{"f"}));
  ui.SetStdioVisible(true);
  EXPECT_TRUE(ui.ViewStdio().visible);
}

}  // namespace
}  // namespace ui_test
