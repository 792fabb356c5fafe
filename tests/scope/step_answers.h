#pragma once
// The operator's answers at a step capture's retrieval.

#include <string>

#include "measure/log_files.h"
#include "shell/ui/headless.h"

namespace scope_test {

/// `file` for the samples, the plot yes, the table no.
inline void AnswerStepRetrieval(ui::ScriptedOperator& op, const std::string& file) {
  op.ExpectFile(measure::kLogChooserTitle, 2, file);
  op.ExpectConfirm("Data plot", "Would you like to plot data?", true);
  op.ExpectConfirm("Data table", "Would you like to place the values into the table?", false);
}

}  // namespace scope_test
