#pragma once
// The run's captures in the sampling-values mode: once per step with the operator's
// retrieval, or on every tick of the run's timer with the retrieval at once.

#include <string>
#include <string_view>

#include "shell/ui/ui.h"
#include "state/state.h"

namespace scope {

/// SamplingTick when the retrieval refused the run's choice: the caller closes the session.
inline constexpr int kTickCloseSession = -2;

/// The start of a run with `sample` 1: a step captures and waits for the operator's
/// retrieval; continuous operation sets the timer going. 0, or -1 when a step's capture
/// failed.
int StartSampling(ui::Ui& ui, state::State& s, int step);

/// One timer tick while sampling: a capture and its retrieval when the run is ready.
/// `base` names the samples files (the run's file name without ".txt"). 0, or
/// kTickCloseSession.
int SamplingTick(ui::Ui& ui, state::State& s, std::string_view base);

}  // namespace scope
