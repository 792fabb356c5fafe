#pragma once
// The start page's instrument search and interface choice, and the small dialog
// handlers of the direct measurement: the manual interface inputs, the model switch
// and the retrieval dialog's confirmation.

#include <string>

#include "shell/ui/ui.h"
#include "state/state.h"

namespace measure {

/// Baud rates in the order they are tried; the manual baud choice indexes this.
inline constexpr int kTrialRates[] = {115200, 57600, 38400, 230400};
inline constexpr int kTrialRateCount = 4;
/// Serial ports except those numbered from 0, and GPIB instruments.
inline constexpr const char* kSearchExpression = "(ASRL[^0]*::?*INSTR)|(GPIB?*INSTR)";

inline constexpr const char* kNoVisaTitle = "Unable to open VISA Session";
inline constexpr const char* kSearchResultTitle = "Search result";
inline constexpr const char* kNothingFoundText = "No instrument found";
inline constexpr const char* kNoCommunicationText = "Unable to comunicate with the instrument";
inline constexpr const char* kNoResponseText = "No response from the instrument";
/// Text colour of device-list entries that cannot be chosen.
inline constexpr int kUnusableColour = 0xA0A0A0;

/// The identity in a reply to "*IDN?": the text itself, or the data of the packed block
/// an analyzer still in packed format answers with ("#224ORTELL,VARO4,...").
std::string IdentityText(const std::string& reply);

/// Device-list item text of a search entry on a list `list_width` pixels wide.
std::string DeviceListItem(const state::SearchEntry& entry, int list_width);

// Start page.
int cbDirectMeasurement(ui::Ui&, state::State&, int panel, int control, ui::Event, int, int);
int cbChooseIF(ui::Ui&, state::State&, int panel, int control, ui::Event, int key, int);
int cbOneOnly(ui::Ui&, state::State&, int panel, int control, ui::Event, int, int);
int cbIFType(ui::Ui&, state::State&, int panel, int control, ui::Event, int, int);
int cbDevice(ui::Ui&, state::State&, int panel, int control, ui::Event, int, int);

// Retrieval dialog.
int cbConfirm(ui::Ui&, state::State&, int panel, int control, ui::Event, int, int);
/// 0 when the retrieval dialog's windows and choices are usable, else -1 after telling
/// the operator why.
int ValidatePanelData(ui::Ui& ui, state::State& s, int flag);

}  // namespace measure
