#pragma once
// Saving and loading the complete set-up as a configuration file: the menu commands,
// the current format (".qcf", written and read) and the older one (".kcf", read).

#include <string>

#include "shell/ui/ui.h"
#include "state/state.h"

namespace setupfile {

inline constexpr const char* kSaveFileTitle = "Select file with parameters";
inline constexpr const char* kLoadFileTitle = "Select configuration file";

inline constexpr const char* kNonFatalTitle = "Non-fatal error";
inline constexpr const char* kAnalyzerMismatchText =
    "The actual VARO doesn't correspond with the VARO from configuration.\nThe loading failed";
inline constexpr const char* kSensorMismatchText =
    "The clamps don't correspond the loaded configuration.\n"
    "The measuring ranges will not be configured";
inline constexpr const char* kOptionMismatchText =
    "The actual options don't correspond the loaded configuration.\n"
    "The configuration will not be set";
inline constexpr const char* kTransientsText =
    "The actual options don't correspond the loaded configuration.\n"
    "The transients configuration will not be set";

/// Largest file a load reads; a configuration is a few kilobytes.
inline constexpr std::size_t kConfigFileMax = 1 << 22;

/// Writes the set-up in the current format, stamped with the running program's
/// `version`. The file at `path` is replaced only by a complete new one. Returns 0, or
/// a negative code after telling the operator.
int save_measurement(ui::Ui& ui, state::State& s, const std::string& path, float version);

/// Reads a current-format file and sets each flag to 0 or 1. A file that is not sound
/// is refused with a message and changes nothing (-1); a file made for another analyzer
/// model changes nothing either (0, analyzer flag 1). Otherwise the records take the
/// file's values; after a complete file the version field is `version` again.
int load_measurement(ui::Ui& ui, state::State& s, const std::string& path, int* analyzerMismatch,
                     int* sensorMismatch, int* optionMismatch, float version);

/// Reads an older-format file: 0, or -1 when it was refused (nothing changed).
int load_measurement0(ui::Ui& ui, state::State& s, const std::string& path);

/// A path naming the older format: ".kcf" anywhere in it, in any case.
bool IsOlderFormat(const std::string& path);

/// Loads `path` as cbLoad does once the operator chose it: the records, the panels,
/// the catalogue of the loaded mode, then the parameters dialog's confirmation.
/// Returns 0, or -1 when the file was refused (and the confirmation does not run).
int LoadConfiguration(ui::Ui& ui, state::State& s, const std::string& path, float version);

/// Menu commands; `version` is the running program's.
void cbSave(ui::Ui& ui, state::State& s, float version);
void cbLoad(ui::Ui& ui, state::State& s, float version);

}  // namespace setupfile
