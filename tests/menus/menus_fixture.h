#pragma once
// A program started headless on a fake clock, as the operator finds it: panels loaded,
// menus and toolbar in state 0, the parameters dialog open.

#include <gtest/gtest.h>

#include "app/startup.h"
#include "measure/program_state.h"
#include "shell/ui/headless.h"
#include "shell/ui/ui.h"
#include "state/state.h"

namespace menus_test {

class Started : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(app::StartQuenda(ui, state), 0); }

  int main_panel() const { return state.panels.panelHandle; }
  int bar() const { return state.panels.menuHandle; }
  int toolbar() const { return state.panels.gToolbar; }

  void TearDown() override { EXPECT_TRUE(op.Clean()) << op.Report(); }

  ui::Headless headless;
  ui::ScriptedOperator& op = headless.op;
  ui::Ui& ui = headless.ui;
  state::State state;
};

}  // namespace menus_test
