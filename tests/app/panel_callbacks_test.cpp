/*
 * Plays an operator's keys, close clicks and menu commands into the main panel of a started
 * program and checks what the callbacks leave in the state and on the screen. The fixture builds
 * on a shared start-up and first takes away the parameters dialog. User actions are queued, so a
 * test has to process the events, or run the loop, before it looks at the result.
 */
#include "app/panel_callbacks.h"

#include <gtest/gtest.h>

#include "resources/quenda_uir.h"
#include "tests/menus/menus_fixture.h"

namespace {

class MainPanel : public menus_test::Started {
 protected:
  void SetUp() override {
    Started::SetUp();
    // Start-up leaves this dialog open as a popup; with it gone, the last test can tell that the
    // command opened it again.
    ASSERT_EQ(ui.RemovePopup(state.panels.panelPar2), 0);
  }
  bool FrameVisible() {
    ui::Value v;
    EXPECT_EQ(ui.GetPanelAttr(main_panel(), ui::PanelAttr::WindowFrameVisible, &v), 0);
    return std::get<int>(v) != 0;
  }
};

TEST_F(MainPanel, CtrlDTogglesTheDiagnosticWindow) {
  // Text printed beforehand makes the empty window below proof that opening clears it.
  ui.StdioPrint("left over\n");
  ASSERT_GE(ui.UserKey(main_panel(), ui::KeyCtrl('D')), 0);
  ui.ProcessSystemEvents();
  ui::StdioView shown = ui.ViewStdio();
  EXPECT_EQ(state.debug, 1);
  EXPECT_TRUE(shown.visible);
  EXPECT_EQ(shown.max_lines, 10000);
  EXPECT_FALSE(shown.bring_to_front);
  EXPECT_FALSE(shown.line_numbers);
  EXPECT_EQ(shown.left, 0);
  EXPECT_TRUE(shown.lines.empty());
  // The main panel's frame goes when the diagnostic window opens and returns when it is hidden.
  EXPECT_FALSE(FrameVisible());

  ui.StdioPrint("kept while hidden\n");
  ASSERT_GE(ui.UserKey(main_panel(), ui::KeyCtrl('D')), 0);
  ui.ProcessSystemEvents();
  EXPECT_EQ(state.debug, 0);
  EXPECT_FALSE(ui.ViewStdio().visible);
  EXPECT_FALSE(ui.ViewStdio().lines.empty());  // hiding does not clear
  EXPECT_TRUE(FrameVisible());
}

TEST_F(MainPanel, OtherKeysDoNothing) {
  for (int key :
       {static_cast<int>('D'), ui::KeyCtrl('E'), ui::kKeyEnter, ui::kKeyShiftModifier | 'D'}) {
    ui.UserKey(main_panel(), key);
    ui.ProcessSystemEvents();
    EXPECT_EQ(state.debug, 0) << key;
    EXPECT_FALSE(ui.ViewStdio().visible) << key;
  }
}

TEST_F(MainPanel, CloseReleasesTheSequenceBufferAndEndsTheLoop) {
  ASSERT_TRUE(state.sequence.has_value());
  const int panel = main_panel();
  // RunUserInterface does not return until the loop ends, so the close is posted first and runs
  // inside it.
  ui.Post([&] { ui.UserClosePanel(panel); });
  EXPECT_EQ(ui.RunUserInterface(), 0);
  EXPECT_FALSE(state.sequence.has_value());
  EXPECT_FALSE(ui.ViewPanel(panel).has_value());
}

TEST_F(MainPanel, ClosingTheErrorPanelHidesIt) {
  const int err = state.panels.panelHandleERR;
  ASSERT_EQ(ui.DisplayPanel(err), 0);
  ASSERT_GE(ui.UserClosePanel(err), 0);
  ui.ProcessSystemEvents();
  auto view = ui.ViewPanel(err);
  ASSERT_TRUE(view.has_value());  // hidden, not discarded
  EXPECT_FALSE(view->visible);
}

TEST_F(MainPanel, SetUpCommandReopensTheParametersDialog) {
  ASSERT_GE(ui.UserMenu(bar(), res::menu::kConnectCreate), 0);
  ui.ProcessSystemEvents();
  EXPECT_EQ(ui.PopupStack(), std::vector<int>{state.panels.panelPar2});
}

}  // namespace
