#include "measure/popups.h"

namespace measure {

void Popups::Message(const std::string& title, const std::string& text) const {
  if (!posted_) {
    ui_.MessagePopup(title, text);
    return;
  }
  ui::Ui& ui = ui_;
  ui.Post([&ui, title, text] { ui.MessagePopup(title, text); });
}

}  // namespace measure
