#pragma once
// The operator at a progress dialog: cancels it once it has shown some progress, or
// does something else then.

#include <functional>
#include <set>
#include <string>

#include "shell/ui/ui.h"

namespace scope_test {

class CancelOnProgress : public ui::Listener {
 public:
  explicit CancelOnProgress(ui::Ui& ui) : ui_(ui) {}
  void ProgressChanged(int dialog) override {
    const auto view = ui_.ViewProgress(dialog);
    if (!view) return;
    dialogs.insert(dialog);
    if (view->percent >= at_percent && !asked) {
      asked = true;  // the cancel itself changes the dialog
      if (instead) instead();
      else cancelled = ui_.UserCancelProgress(dialog) == ui::kOk;
    }
    label = view->label;
  }
  void PanelChanged(int) override {}
  void ControlChanged(int, int) override {}
  void MenuChanged(int) override {}
  void ToolbarChanged(int) override {}
  void StdioChanged() override {}
  void CursorChanged(bool) override {}
  void Quit() override {}
  int at_percent = 1;  ///< the first report this far on is cancelled
  bool asked = false, cancelled = false;
  std::string label;      ///< the dialog's text when last seen
  std::set<int> dialogs;  ///< every dialog that was put up
  std::function<void()> instead;  ///< done in place of the cancel

 private:
  ui::Ui& ui_;
};

}  // namespace scope_test
