/*
 * Creates the driver once and keeps it in the state; its callback holds `ui`, which must outlive
 * it.
 */
#include "config/analyzer.h"

#include <memory>
#include <string>

namespace config {

driver::ortellVAROX& Analyzer(ui::Ui& ui, state::State& s) {
  if (!s.varox) {
    s.varox = std::make_unique<driver::ortellVAROX>(
        ui.clock(), [&ui](const std::string& title, const std::string& text) { ui.MessagePopup(title, text); });
  }
  return *s.varox;
}

}  // namespace config
