#pragma once
// The main panel's catalogue list, signal list and value-list text: handlers that
// run the signal-list logic on the configuration state and mirror it to the panel.

#include "shell/ui/ui.h"
#include "state/state.h"

namespace config {

inline constexpr const char* kTooLongTitle = "Warning";
inline constexpr const char* kTooLongText =
    "The list of values asked from the VARO would be longer than 4095 characters.\n"
    "The value was not added.";
/// A picked order range that the entry does not offer, or that ends before it starts,
/// is taken corrected, with a message saying what was taken.
inline constexpr const char* kOrdersTakenTitle = "Orders";

/// Rebuilds the catalogue list for a measuring mode (labels back at channel 1);
/// transient mode leaves the list empty and the working copy as it was.
void SetSignalBox(ui::Ui& ui, state::State& s, int mode);
/// Writes the signal list and the value-list text of the state to the main panel.
void ShowSignalList(ui::Ui& ui, state::State& s);
/// Brings the value-trigger switch and its companions in line with the signal list.
void InsertTrigAttr(ui::Ui& ui, state::State& s);
/// Deletes the selected signal-list item (the panel's selection) and shows the result.
void DeleteItemFromList(ui::Ui& ui, state::State& s);
/// Picks the selected catalogue entry with the panel's order range.
void PickSelected(ui::Ui& ui, state::State& s);
/// Selects the first digital entry of the catalogue shown and picks it (gated logging);
/// nothing when the catalogue shows none.
void PickFirstDigital(ui::Ui& ui, state::State& s);

int cbSignalBox(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int data1,
                int data2);
int cbDataList(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int data1,
               int data2);
int cbList_OK(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int data1,
              int data2);
void cbDeleteItem(ui::Ui& ui, state::State& s);
void cbDeleteSame(ui::Ui& ui, state::State& s);
void cbDeleteAll(ui::Ui& ui, state::State& s);

}  // namespace config
