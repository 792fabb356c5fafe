#pragma once
// Between the program and a SetupRecords: what a save takes from the records and the start
// page, and what a load hands over to the records.

#include "setupfile/setup.h"
#include "setupfile/setup_image.h"
#include "shell/ui/ui.h"
#include "state/state.h"

namespace setupfile {

/// The start page's identity and sensor boxes and the option list's check marks.
Description CurrentDescription(ui::Ui& ui, const state::State& s);

/// Everything a file carries, from the records, the main panel's command text and the
/// start page's description.
SetupRecords CaptureSetup(ui::Ui& ui, const state::State& s);

/// Hands a loaded SetupRecords over to the records, with what follows from them: the number
/// of digital inputs and the zero suppression of the settings script.
void TakeOver(const SetupRecords& setup, state::State& s);

}  // namespace setupfile
