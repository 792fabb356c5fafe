#pragma once
// The scope memory of an analyzer behind a VEDRA. Nobody asks that analyzer "GMEM?":
// its option word tells whether it has the extended memory.

#include "shell/ui/ui.h"
#include "state/state.h"

namespace logger {

inline constexpr int kExtendedMemoryOption = 11;
inline constexpr int kExtendedMemorySamples = 4194304;
inline constexpr int kBasicMemorySamples = 65536;

/// After a new project's discovery: the memory size, from the start page's option list,
/// into `extended` and into the scope dialog, which a sampled project is read from.
void SetLoggerScopeMemory(ui::Ui& ui, state::State& s);

}  // namespace logger
