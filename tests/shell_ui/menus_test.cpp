// Menu bar items and the toolbar bound to them.
#include "fixture.h"

namespace ui_test {
namespace {

using ui::MenuAttr;
using ui::ToolKind;

// Puts a fresh kMain panel, its menu bar and a three-item toolbar before each test. The button at
// position 1 is bound to kOpen and the toggle at position 3 to kMode, so the tests can act on a
// command from either side and compare the two.
class MenuTest : public UiTest {
 protected:
  void SetUp() override {
    p = Load(kMain);
    bar = ui.PanelMenuBar(p);
    tb = ui.CreateToolbar(p, bar);
    ASSERT_GT(tb, 0);
    ASSERT_EQ(ui.InsertToolItem(tb, 1, ToolKind::Button, "Open", "buttons/open.ico", kOpen), ui::kOk);
    ASSERT_EQ(ui.InsertToolItem(tb, 2, ToolKind::Separator, "", "", 0), ui::kOk);
    // Index -1 appends, which puts the toggle at position 3, after the separator.
    ASSERT_EQ(ui.InsertToolItem(tb, -1, ToolKind::Toggle, "Mode", "buttons/m.ico", kMode), ui::kOk);
  }
  bool Checked() {
    Value v;
    ui.GetMenuAttr(bar, kMode, MenuAttr::Checked, &v);
    return std::get<int>(v) != 0;
  }
  // Toolbar calls count positions from 1 but the viewed items are indexed from 0, so position 3 is
  // items[2].
  bool ToggleOn() { return ui.ViewToolbar(tb)->items[2].on; }
  int p = 0, bar = 0, tb = 0;
};

TEST_F(MenuTest, MenuCommandsRunTheirCallbackUnlessDimmed) {
  ASSERT_EQ(ui.UserMenu(bar, kOpen), ui::kOk);
  ui.SetMenuAttr(bar, kOpen, MenuAttr::Dimmed, 1);
  EXPECT_EQ(ui.UserMenu(bar, kOpen), ui::kErrBlocked);
  // Lifting the item's own dimming first means the next refusal can come only from its menu.
  ui.SetMenuAttr(bar, kOpen, MenuAttr::Dimmed, 0);
  ui.SetMenuAttr(bar, kFileMenu, MenuAttr::Dimmed, 1);  // the whole menu
  EXPECT_EQ(ui.UserMenu(bar, kOpen), ui::kErrBlocked);
  EXPECT_EQ(ui.UserMenu(bar, kShow), ui::kOk);
  EXPECT_EQ(ui.UserMenu(bar, 99), ui::kErrBadMenu);
  EXPECT_EQ(ui.SetMenuAttr(bar, 99, MenuAttr::Dimmed, 1), ui::kErrBadMenu);
  EXPECT_EQ(ui.SetMenuAttr(bar, kOpen, MenuAttr::Label, 1), ui::kErrBadValue);
  EXPECT_EQ(ui.CallMenuCallback(bar, kOpen), ui::kOk);  // the program may still call it
  // Refused calls leave no record. The third entry is the direct call, which ran while the file
  // menu was still dimmed.
  EXPECT_EQ(menu_calls, (std::vector<MenuCall>{{bar, kOpen, p}, {bar, kShow, p}, {bar, kOpen, p}}));
}

TEST_F(MenuTest, ToolbarButtonsRepeatTheirMenuItemAndObeyTheirOwnDimming) {
  ui.SetMenuAttr(bar, kOpen, MenuAttr::Dimmed, 1);  // the toolbar has its own state
  EXPECT_EQ(ui.UserToolbar(tb, 1), ui::kOk);
  ui.SetToolItemDimmed(tb, 1, true);
  bool dimmed = false;
  ui.GetToolItemDimmed(tb, 1, &dimmed);
  EXPECT_TRUE(dimmed);
  EXPECT_EQ(ui.UserToolbar(tb, 1), ui::kErrBlocked);
  EXPECT_EQ(ui.UserToolbar(tb, 2), ui::kErrBadIndex);  // a separator
  EXPECT_EQ(ui.UserToolbar(tb, 4), ui::kErrBadIndex);
  EXPECT_EQ(ui.SetToolItemDimmed(tb, 0, true), ui::kErrBadIndex);
  EXPECT_EQ(ui.InsertToolItem(tb, 1, ToolKind::Button, "x", "", 999), ui::kErrBadMenu);
  // One entry for the one press that got through, and it names the menu bar and item, not the
  // toolbar position.
  EXPECT_EQ(menu_calls, (std::vector<MenuCall>{{bar, kOpen, p}}));
}

TEST_F(MenuTest, ToggleAndCheckMarkShowOneState) {
  ui.SetMenuAttr(bar, kMode, MenuAttr::Checked, 1);
  EXPECT_TRUE(ToggleOn());
  ui.SetToolItemOn(tb, 3, false);
  EXPECT_FALSE(Checked());
  EXPECT_EQ(ui.SetToolItemOn(tb, 1, true), ui::kErrBadAttribute);
}

TEST_F(MenuTest, PressingAToggleRunsTheCommandWhichDecidesTheCheckMark) {
  // The command inverts the check mark itself, as a menu command must.
  on_menu = [&](int b, int item) {
    // Checked() is read before the attribute is written, so each run flips the mark: 0 becomes 1,
    // then 1 becomes 0.
    if (item == kMode) ui.SetMenuAttr(b, kMode, MenuAttr::Checked, Checked() ? 0 : 1);
  };
  ASSERT_EQ(ui.UserToolbar(tb, 3), ui::kOk);
  EXPECT_TRUE(Checked());
  EXPECT_TRUE(ToggleOn());
  ASSERT_EQ(ui.UserMenu(bar, kMode), ui::kOk);
  EXPECT_FALSE(Checked());
  EXPECT_FALSE(ToggleOn());
  // A command that leaves the mark alone leaves the toggle as it was.
  on_menu = nullptr;
  ASSERT_EQ(ui.UserToolbar(tb, 3), ui::kOk);
  EXPECT_FALSE(ToggleOn());
}

}  // namespace
}  // namespace ui_test
