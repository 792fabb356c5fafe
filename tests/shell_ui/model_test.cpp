// Panel handles, control values and attributes.
#include <cmath>
#include <limits>

#include "fixture.h"
#include "tests/support/case_name.h"

namespace ui_test {
namespace {

using ui::Attr;

// Exercises the ui model: a test loads panels, calls the model with the handles it got, then
// checks both the return code and the state read back through a getter or a view. The rules for
// values and attributes are tables of cases, and each case runs as its own test on a panel it
// loads itself, so no case depends on another. Starting values come from the loaded panel
// definitions, so a change there alters what is expected here. A refused value has to give its
// particular error code and leave the earlier value in place.
class ModelTest : public UiTest {};

TEST_F(ModelTest, EveryLoadGetsAFreshHandleAndBadLoadsFail) {
  int a = Load(kMain), b = Load(kMain), c = ui.LoadPanel(a, kFile, kDialog);
  EXPECT_GT(c, 0);
  EXPECT_NE(a, b);
  EXPECT_NE(b, c);
  EXPECT_EQ(ui.ViewPanel(c)->parent, a);
  // Both a and b were loaded from kMain; the name is expected to lead to the later one.
  EXPECT_EQ(ui.PanelByName("panelHandle"), b);
  EXPECT_EQ(ui.PanelMenuBar(a) > 0, true);
  EXPECT_NE(ui.PanelMenuBar(a), ui.PanelMenuBar(b));

  // Different causes give different codes: an unknown file or an unknown panel id is a bad
  // resource, an unused parent handle is a bad panel, and kBroken stops at a callback.
  EXPECT_EQ(ui.LoadPanel(0, "other.uir", kMain), ui::kErrBadResource);
  EXPECT_EQ(ui.LoadPanel(0, kFile, 99), ui::kErrBadResource);
  EXPECT_EQ(ui.LoadPanel(999, kFile, kMain), ui::kErrBadPanel);
  EXPECT_EQ(ui.LoadPanel(0, kFile, kBroken), ui::kErrNoCallback);
  EXPECT_EQ(ui.Panels(), (std::vector<int>{a, b, c}));  // failed loads leave nothing

  EXPECT_EQ(ui.DiscardPanel(a), ui::kOk);  // takes its child along
  EXPECT_EQ(ui.Panels(), (std::vector<int>{b}));
  EXPECT_FALSE(ui.ViewMenuBar(ui.PanelMenuBar(a)).has_value());
  int v = 0;
  // The panel is checked before the control: kNum exists on kMain, but the handle of a discarded
  // panel still gives the panel error.
  EXPECT_EQ(ui.GetInt(a, kNum, &v), ui::kErrBadPanel);
  EXPECT_EQ(ui.GetInt(b, 999, &v), ui::kErrBadControl);
}

// Controls are found through a table indexed by id: ids past it or below zero are no
// control, a repeated id finds its first control, and ids too large for a table fail the load.
TEST_F(ModelTest, ControlIdsFindTheirControlWithinTheTableOnly) {
  ui::PanelDef wide;
  wide.id = 1;
  // The last argument is the value read back below, so it tells the two controls with id 500
  // apart: 2 means the first was found, 3 the second.
  wide.controls = {Def(0, ControlKind::Numeric, 1), Def(500, ControlKind::Numeric, 2),
                   Def(500, ControlKind::Numeric, 3)};
  // A copy of the panel that loads, so the control with id 70000 alone accounts for the failure.
  ui::PanelDef huge = wide;
  huge.id = 2;
  huge.controls.push_back(Def(70000, ControlKind::Numeric, 4));
  ui.RegisterResource({"ids.uir", {wide, huge}});
  const int p = ui.LoadPanel(0, "ids.uir", 1);
  ASSERT_GT(p, 0);
  int v = 0;
  EXPECT_EQ(ui.GetInt(p, 0, &v), ui::kOk);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(ui.GetInt(p, 500, &v), ui::kOk);
  EXPECT_EQ(v, 2);
  // 1 and 499 are gaps between used ids, 501 lies just past the last one, and the extremes would
  // show an index used without a range check.
  for (int id : {-1, 1, 499, 501, 65535, std::numeric_limits<int>::max(),
                 std::numeric_limits<int>::min()})
    EXPECT_EQ(ui.GetInt(p, id, &v), ui::kErrBadControl) << id;
  EXPECT_EQ(ui.LoadPanel(0, "ids.uir", 2), ui::kErrBadResource);
  EXPECT_EQ(ui.Panels(), (std::vector<int>{p}));
}

struct ValueCase {
  const char* name;
  int control;
  Value in;
  int rc;
  // Written in the control's own type. For a refused value it is what the control held since
  // loading.
  Value stored;  // read back after the call
};

class ValueTest : public UiTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ValueTest, SetValueKeepsTheControlsTypeAndLimits) {
  const ValueCase& c = GetParam();
  int p = Load(kMain);
  EXPECT_EQ(ui.SetValue(p, c.control, c.in), c.rc);
  Value out;
  ASSERT_EQ(ui.GetValue(p, c.control, &out), ui::kOk);
  EXPECT_EQ(out, c.stored);
}

// NaN compares false with any limit, so clamping by comparison alone could let it through; the
// case below expects a refusal and the old 0.5.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// kNum starts at 3 and is held to 0 to 10, so 7.6 rounds to 8, 99 becomes 10 and -3.2 becomes 0,
// while 1e12 fits no int and is refused instead of clamped. A ring takes only a value one of its
// items has: 3 is accepted, 7 leaves it at 1. Toggles and LEDs turn any non-zero number into 1,
// even -2. The string literal is split after \x1b because the c would otherwise be read as another
// hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueTest,
    ::testing::Values(
        ValueCase{"IntStaysInt", kNum, 5, ui::kOk, 5},
        ValueCase{"DoubleRoundsIntoInt", kNum, 7.6, ui::kOk, 8},
        ValueCase{"ClampsAboveMax", kNum, 99, ui::kOk, 10},
        ValueCase{"ClampsBelowMin", kNum, -3.2, ui::kOk, 0},
        ValueCase{"StringIntoIntFails", kNum, std::string("4"), ui::kErrBadValue, 3},
        ValueCase{"HugeDoubleIntoIntFails", kNum, 1e12, ui::kErrBadValue, 3},
        ValueCase{"IntIntoDouble", kReal, -1, ui::kOk, -1.0},
        ValueCase{"DoubleClamped", kReal, 2.5, ui::kOk, 1.0},
        ValueCase{"NaNRefused", kReal, kNaN, ui::kErrBadValue, 0.5},
        ValueCase{"StringIntoString", kText, std::string("Ab\x1b" "c"), ui::kOk,
                  std::string("Ab\x1b" "c")},
        ValueCase{"NumberIntoStringFails", kText, 3, ui::kErrBadValue, std::string("x")},
        ValueCase{"RingSelectsByValue", kRing, 3, ui::kOk, 3},
        ValueCase{"RingConvertsValue", kRing, 2.0, ui::kOk, 2},
        ValueCase{"RingUnknownValueFails", kRing, 7, ui::kErrBadValue, 1},
        ValueCase{"ToggleIsZeroOrOne", kToggle, 5, ui::kOk, 1},
        ValueCase{"LedIsZeroOrOne", kLed, -2, ui::kOk, 1}),
    test_support::ByName());

TEST_F(ModelTest, NonValueControlsRefuseValues) {
  int p = Load(kMain);
  Value v;
  for (int c : {kGraph, kStrip, kTimer, kTab}) {
    EXPECT_EQ(ui.SetValue(p, c, 1), ui::kErrBadAttribute) << c;
    EXPECT_EQ(ui.GetValue(p, c, &v), ui::kErrBadAttribute) << c;
  }
  int i = 0;
  std::string s;
  double d = 0;
  // Typed getters convert between numbers but not between text and numbers.
  EXPECT_EQ(ui.GetInt(p, kText, &i), ui::kErrBadValue);
  EXPECT_EQ(ui.GetString(p, kNum, &s), ui::kErrBadValue);
  EXPECT_EQ(ui.GetDouble(p, kNum, &d), ui::kOk);
  EXPECT_EQ(d, 3.0);
  // Reading 0.74 as an int gives 1, which shows rounding; truncation would give 0.
  ui.SetValue(p, kReal, 0.74);
  EXPECT_EQ(ui.GetInt(p, kReal, &i), ui::kOk);
  EXPECT_EQ(i, 1);
}

// There is no field for a stored value: an accepted attribute must read back equal to what was
// written, so inputs of successful cases are already in the stored type.
struct AttrCase {
  const char* name;
  int control;
  Attr attr;
  Value in;
  int rc;
};

class AttrTest : public UiTest, public ::testing::WithParamInterface<AttrCase> {};

TEST_P(AttrTest, AttributesApplyOnlyWhereTheyMeanSomething) {
  const AttrCase& c = GetParam();
  int p = Load(kMain);
  EXPECT_EQ(ui.SetAttr(p, c.control, c.attr, c.in), c.rc);
  Value out;
  if (c.rc == ui::kOk) {
    ASSERT_EQ(ui.GetAttr(p, c.control, c.attr, &out), ui::kOk);
    EXPECT_EQ(out, c.in);
  }
}

// Two refusals are kept apart: kErrBadAttribute when the control has no such attribute,
// kErrBadValue when it has but the type or range is wrong, as with an interval of 0.0.
INSTANTIATE_TEST_SUITE_P(
    Cases, AttrTest,
    ::testing::Values(
        AttrCase{"LabelOnAnyControl", kTimer, Attr::Label, std::string("t"), ui::kOk},
        AttrCase{"DimmedNeedsANumber", kNum, Attr::Dimmed, std::string("1"), ui::kErrBadValue},
        AttrCase{"TooltipNeedsText", kList, Attr::Tooltip, 1, ui::kErrBadValue},
        AttrCase{"Colour", kLed, Attr::OnColour, 0xFF0000, ui::kOk},
        AttrCase{"NoOnColourOnText", kText, Attr::OnColour, 0xFF0000, ui::kErrBadAttribute},
        AttrCase{"MinOnlyOnNumerics", kTimer, Attr::Min, 1, ui::kErrBadAttribute},
        AttrCase{"MinInTheValuesType", kNum, Attr::Min, 2, ui::kOk},
        AttrCase{"MaxMustBeNumeric", kNum, Attr::Max, std::string("9"), ui::kErrBadValue},
        AttrCase{"TimerInterval", kTimer, Attr::TimerInterval, 0.25, ui::kOk},
        AttrCase{"TimerIntervalPositive", kTimer, Attr::TimerInterval, 0.0, ui::kErrBadValue},
        AttrCase{"TimerEnabledOnlyOnTimers", kNum, Attr::TimerEnabled, 1, ui::kErrBadAttribute},
        AttrCase{"CheckModeOnLists", kPlain, Attr::CheckMode, 1, ui::kOk},
        AttrCase{"CheckModeNotOnRings", kRing, Attr::CheckMode, 1, ui::kErrBadAttribute},
        AttrCase{"TabStops", kList, Attr::TabStops, std::string("60 160"), ui::kOk},
        AttrCase{"AxisName", kStrip, Attr::YLabel, std::string("V"), ui::kOk},
        AttrCase{"PointsPerScreenPositive", kStrip, Attr::PointsPerScreen, 0, ui::kErrBadValue},
        AttrCase{"MaxLinesOnTextBoxes", kTextBox, Attr::MaxLines, 3, ui::kOk},
        AttrCase{"MaxLinesNotOnStrings", kText, Attr::MaxLines, 3, ui::kErrBadAttribute}),
    test_support::ByName());

TEST_F(ModelTest, NarrowingTheLimitsClampsTheValue) {
  int p = Load(kMain);
  ASSERT_EQ(ui.SetValue(p, kNum, 8), ui::kOk);
  // The limit 5.4 is itself rounded to 5 for an int control, and the current 8 is then pulled down
  // to it.
  ASSERT_EQ(ui.SetAttr(p, kNum, Attr::Max, 5.4), ui::kOk);
  int v = 0;
  ui.GetInt(p, kNum, &v);
  EXPECT_EQ(v, 5);
  Value max;
  ui.GetAttr(p, kNum, Attr::Max, &max);
  EXPECT_EQ(max, Value(5));  // the value's own type
}

TEST_F(ModelTest, AttrOnListSetsEveryControlAndReportsTheFirstFailure) {
  int p = Load(kMain);
  // The unknown id stands in the middle, so kText being dimmed proves that the loop went on after
  // the failure.
  EXPECT_EQ(ui.SetAttrOnList(p, {kNum, 999, kText}, Attr::Dimmed, 1), ui::kErrBadControl);
  EXPECT_TRUE(ui.ViewControl(p, kNum)->dimmed);
  EXPECT_TRUE(ui.ViewControl(p, kText)->dimmed);
  EXPECT_EQ(ui.SetAttrOnList(p, {kNum, kText}, Attr::Dimmed, 0), ui::kOk);
  EXPECT_FALSE(ui.ViewControl(p, kText)->dimmed);
}

TEST_F(ModelTest, PanelAttributes) {
  int p = Load(kMain);
  Value v;
  // The title holds a single byte above 127, which must come back unchanged.
  EXPECT_EQ(ui.SetPanelAttr(p, ui::PanelAttr::Title, std::string("T\xe4")), ui::kOk);
  EXPECT_EQ(ui.PanelTitle(p), "T\xe4");
  EXPECT_EQ(ui.SetPanelAttr(p, ui::PanelAttr::Title, 3), ui::kErrBadValue);
  EXPECT_EQ(ui.SetPanelAttr(p, ui::PanelAttr::WindowFrameVisible, 0), ui::kOk);
  EXPECT_FALSE(ui.ViewPanel(p)->frame_visible);
  // Showing a panel also makes it the active one.
  EXPECT_EQ(ui.SetPanelAttr(p, ui::PanelAttr::Visible, 1), ui::kOk);
  EXPECT_EQ(ui.ActivePanel(), p);
  ui.GetPanelAttr(p, ui::PanelAttr::Visible, &v);
  EXPECT_EQ(v, Value(1));
  EXPECT_EQ(ui.HidePanel(p), ui::kOk);
  ui.GetPanelAttr(p, ui::PanelAttr::Visible, &v);
  EXPECT_EQ(v, Value(0));
  EXPECT_EQ(ui.GetPanelAttr(p + 100, ui::PanelAttr::Visible, &v), ui::kErrBadPanel);
}

// A focus request names a control of the panel; each request counts, so a front end
// gives the focus again when the same control is asked for once more.
TEST_F(ModelTest, ActiveControlIsAskedPerPanelAndEachRequestCounts) {
  int p = Load(kMain), q = Load(kMain);
  // Starts at -1 so that the 0 expected below, meaning no control was asked for yet, must have
  // been written by the call.
  int c = -1;
  EXPECT_EQ(ui.GetActiveCtrl(p, &c), ui::kOk);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(ui.SetActiveCtrl(p, kText), ui::kOk);
  // The active control is the same after both requests, so only this counter can reveal the
  // second.
  const std::uint64_t first = ui.ViewPanel(p)->focus_asked;
  EXPECT_EQ(ui.SetActiveCtrl(p, kText), ui::kOk);
  EXPECT_GT(ui.ViewPanel(p)->focus_asked, first);
  EXPECT_EQ(ui.ViewPanel(p)->active_control, kText);
  EXPECT_EQ(ui.GetActiveCtrl(p, &c), ui::kOk);
  EXPECT_EQ(c, kText);
  EXPECT_EQ(ui.ViewPanel(q)->active_control, 0);  // the other panel keeps its own

  EXPECT_EQ(ui.SetActiveCtrl(p, 999), ui::kErrBadControl);
  EXPECT_EQ(ui.SetActiveCtrl(p + 100, kText), ui::kErrBadPanel);
  EXPECT_EQ(ui.GetActiveCtrl(p + 100, &c), ui::kErrBadPanel);
  EXPECT_EQ(ui.ViewPanel(p)->active_control, kText);  // a refused request changes nothing
}

}  // namespace
}  // namespace ui_test
