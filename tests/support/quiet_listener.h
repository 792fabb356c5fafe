#pragma once
// A front-end listener that hears nothing; tests override what they watch.

#include "shell/ui/ui.h"

namespace test_support {

struct QuietListener : ui::Listener {
  void PanelChanged(int) override {}
  void ControlChanged(int, int) override {}
  void MenuChanged(int) override {}
  void ToolbarChanged(int) override {}
  void ProgressChanged(int) override {}
  void StdioChanged() override {}
  void CursorChanged(bool) override {}
  void Quit() override {}
};

}  // namespace test_support
