#pragma once
// The notebook: a free-text panel whose lines are saved next to the log file.

#include <cstdio>
#include <string>
#include <string_view>

#include "shell/ui/ui.h"
#include "state/state.h"

namespace measure {

/// `file_name` cut before its first "." anywhere in the path, then "_not.txt".
std::string NotebookFileName(std::string_view file_name);
/// "hh:mm:ss" of the clock's local time and five spaces.
std::string TimeStampLine(const base::Clock& clock);

/// Opens the notebook file when saving and not yet open, adds a time stamp when asked
/// and shows the panel when asked. `open` is the flag note_open.
int EditNoteBook(ui::Ui& ui, state::State& s, int show, int stamp, int open);
/// Writes every line of the notebook text box, each with a line feed.
int WriteNoteBook(ui::Ui& ui, state::State& s, std::FILE* file);

void cbNotebook(ui::Ui& ui, state::State& s);
int cbNoteOK(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int);

}  // namespace measure
