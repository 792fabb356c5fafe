#pragma once
// How a failure reaches the operator. A popup waits for the operator's answer, so the
// acquisition worker never shows one itself: it posts it to the UI thread and goes on
// reading the analyzer.

#include <functional>
#include <string>

#include "shell/ui/ui.h"

namespace measure {

class Popups {
 public:
  /// `from_worker`: the caller is the acquisition worker.
  Popups(ui::Ui& ui, bool from_worker) : ui_(ui), posted_(from_worker) {}
  void Message(const std::string& title, const std::string& text) const;
  /// Runs `fn` on the UI thread: at once there, posted from the worker.
  void OnUiThread(std::function<void(ui::Ui&)> fn) const;

 private:
  ui::Ui& ui_;
  bool posted_;
};

}  // namespace measure
