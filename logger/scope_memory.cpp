/*
 * Turns a check mark in the start page's option list into a memory size for the state and the
 * scope dialog.
 */
#include "logger/scope_memory.h"

#include "resources/quenda_uir.h"

namespace logger {

void SetLoggerScopeMemory(ui::Ui& ui, state::State& s) {
  const int start = s.panels.panelStart;
  int index = -1;
  bool extended = false;
  // If the option is not listed, the basic size applies.
  if (ui.IndexOfValue(start, res::start::kOptions, kExtendedMemoryOption, &index) >= 0 && index >= 0)
    ui.IsItemChecked(start, res::start::kOptions, index, &extended);
  s.extended.memory_size = extended ? kExtendedMemorySamples : kBasicMemorySamples;
  ui.SetValue(s.panels.panelScope, res::scope::kMemorySize, s.extended.memory_size);
}

}  // namespace logger
