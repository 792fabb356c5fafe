#pragma once
// Waveform retrieval: the retrieval dialog's lists and windows, and fetching the chosen
// (channel, signal) pairs with one query into `psamples`, the view's items, the data
// table and the samples file.

#include <string>

#include "shell/ui/ui.h"
#include "state/state.h"

namespace scope {

/// RetrieveSamples when the operator's choice is refused.
inline constexpr int kChoiceRefused = -1;

/// Rebuilds the signal and channel lists of the retrieval dialog.
void PreparePlotPanel(ui::Ui& ui, state::State& s, int chan_num, int rchan_num);
/// Ranges of the four window fields after a capture, shown in their tooltips as far as
/// the analyzer holds samples; a window outside them becomes the whole one (not for a
/// logger project, which takes the fields as they stand). Empties the
/// view's item list.
void SetFromTill(ui::Ui& ui, state::State& s);

/// The retrieval after the operator's (or the run's) commit, the samples file choice of
/// step operation aside: windows checked, samples read, view, table and file filled.
/// kChoiceRefused (reported, nothing sent), else 0.
int RetrieveSamples(ui::Ui& ui, state::State& s);

/// After a session start that will capture: the windows preset from the scope
/// parameters (a cycle before the trigger point's record time, 0.8 cycles after it), and
/// the retrieval dialog prepared and shown.
void ShowRetrieval(ui::Ui& ui, state::State& s, int value_trigger);

/// The main panel's data table rows of the last retrieval, header first.
void FillDataTable(ui::Ui& ui, state::State& s);

}  // namespace scope
