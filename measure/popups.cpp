/*
 * Message goes through OnUiThread, which alone decides between calling and posting.
 */
#include "measure/popups.h"

namespace measure {

void Popups::Message(const std::string& title, const std::string& text) const {
  OnUiThread([title, text](ui::Ui& ui) { ui.MessagePopup(title, text); });
}

void Popups::OnUiThread(std::function<void(ui::Ui&)> fn) const {
  if (!posted_) {
    fn(ui_);
    return;
  }
  // The posted task may outlive this object, so it captures the Ui, not `this`.
  ui::Ui& ui = ui_;
  ui.Post([&ui, fn = std::move(fn)] { fn(ui); });
}

}  // namespace measure
