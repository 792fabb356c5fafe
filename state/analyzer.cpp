/*
 * Builds the driver when s holds none; its message callback keeps ui by reference, so ui must
 * outlive it.
 */
#include "state/analyzer.h"

#include <memory>
#include <string>

namespace state {

driver::ortellVAROX& Analyzer(ui::Ui& ui, State& s) {
  if (!s.varox) {
    s.varox = std::make_unique<driver::ortellVAROX>(
        ui.clock(), [&ui](const std::string& title, const std::string& text) { ui.MessagePopup(title, text); });
  }
  return *s.varox;
}

}  // namespace state
