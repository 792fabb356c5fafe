#include "config/formula.h"

namespace config {

std::string FormulaCommand(const std::string& formula) {
  std::string text = formula;
  // A formula loaded from a file has lost its final line break; its last character is
  // part of the formula, not a line end to overwrite.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return "FORM \"" + text + "\"\n";
}

}  // namespace config
