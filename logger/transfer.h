#pragma once
// Handing a new project to a VEDRA: whatever still runs on the drive is stopped, then
// the project file and the settings script "logconf.cfg" are written onto it. After
// that the VEDRA and the program meet only through the drive's files.

#include <string>

#include "logger/drive.h"
#include "shell/ui/ui.h"
#include "state/state.h"

namespace logger {

inline constexpr const char* kRunningTitle = "Already running";
inline constexpr const char* kRunningText =
    "The projects with running status were found at the hard-disk of VEDRA. Would youlike "
    "to start measurement despite of it?";
inline constexpr const char* kCopyErrorText = "Unable to copy file";
inline constexpr const char* kTransferredTitle = "Configuration transferred";
inline constexpr const char* kTransferredText = "The measurement is running";
/// The pause after a recording was stopped, before the new project goes onto the drive.
inline constexpr double kAfterRecordingPause = 5.0;
/// The pause between deleting the old settings script and writing the new one.
inline constexpr double kScriptPause = 2.0;

/// Stops what runs in the directory of `data_path` before a transfer: one question for
/// all running projects; the active project and its recording are asked to stop and
/// their acknowledgements waited for; a running mark on anything else is stale and is
/// replaced by 3. Returns 1 to go on with the transfer, 0 when the operator declines or
/// a stop was not acknowledged.
int StopRunningProjects(ui::Ui& ui, state::State& s, const std::string& data_path);

/// Writes the project file and "logconf.cfg" (the program's "setting.cfg" with its third
/// line naming the project) for the data path in `as_param`. In the sampling-values mode
/// the operator first chooses the sampled pairs in the retrieval dialog. 0, or -1 after a
/// message or when the choice was abandoned; no file is left half-written.
int CopyFileToVEDRA(ui::Ui& ui, state::State& s);

/// Session initialisation on the logger interface: stops what runs, transfers the
/// project (`sampling` 1: a sampled one) and reports it. 0 when the project is on the
/// drive, -1 otherwise.
int TransferProject(ui::Ui& ui, state::State& s, int sampling);

}  // namespace logger
