#pragma once
// The start page's list of the projects and recordings on a VEDRA drive: one row per
// file with its column marks, stopping a running one (double click) and removing a
// finished one with all its files (right click).

#include <string>
#include <vector>

#include "logger/drive.h"
#include "shell/ui/ui.h"
#include "state/state.h"

namespace logger {

inline constexpr const char* kStopTitle = "Stop Project";
inline constexpr const char* kStopText = "Do you really want to stop the measurement?";
inline constexpr const char* kRemoveTitle = "Delete Project";
inline constexpr const char* kRemoveText = "Would you like to remove this project?";
inline constexpr const char* kRemovedTitle = "Project removed";
inline constexpr const char* kLeftAloneTitle = "Warning";

/// The row of project or recording file `name`: its path, then at column marks the
/// recording's start and last activity and the status. Inserted at `index` with
/// `value`; 0, or -1 (nothing inserted) for a recording without its first data file.
int InsertProjectProperties(ui::Ui& ui, int panel, int control, int index, int value,
                            const Drive& drive, const std::string& name);

/// Fills the list with the drive's recordings, then its projects; `files` gets each
/// row's file name by the row's value. Returns the row count.
int ListProjects(ui::Ui& ui, int panel, int control, const Drive& drive,
                 std::vector<std::string>* files);

/// The project list's callback: double click stops, right click removes.
int cbPrList(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int);

/// The start page's task choice: a double click with "existing projects" chosen on the
/// logger route asks for the drive and lists it; everything else is the discovery's,
/// and a new project's discovery is followed by the scope memory its analyzer has.
int cbStartTask(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int d1,
                int d2);

}  // namespace logger
