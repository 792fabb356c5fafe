#pragma once
// Data log files: the names of first and continuation files, the header line and the
// data line. One function (ClaimLogFileName) owns the naming rule.

#include <string>
#include <string_view>

#include "config/value_text.h"
#include "measure/log_file.h"
#include "shell/ui/ui.h"
#include "state/as_param.h"
#include "state/config_state.h"
#include "state/state.h"

namespace measure {

using config::FormatValue;
using config::kValueTextSize;

inline constexpr const char* kLogChooserTitle =
    "Select filename for data logging or cancel for start without saving!";

/// `file_name` up to its first ".txt" (any case); the whole text when it has none.
std::string LogBase(std::string_view file_name);

/// The name "base_N.txt" of a new log file: N is the smallest number, `wanted` or
/// above, that no log file of this base has had in this program run and that names no
/// existing file, so no file is ever overwritten. The number is taken (and stored in
/// `*number` when given).
std::string ClaimLogFileName(state::State& s, std::string_view base, int wanted,
                             int* number = nullptr);

/// The header line with its line feed, or "" when the header switch is off.
std::string HeaderLine(const state::AsParam& a, const state::SignalList& list);

/// A data line from the value texts of FormatValue: date and time columns when
/// switched on, the values joined by the separator, every "." made "," (except with
/// "," as the separator, where the values keep their "."), a line feed.
/// `out` is emptied first.
void DataLine(const state::AsParam& a, std::string_view date, std::string_view time,
              const std::string_view* values, int count, std::string* out);

inline constexpr const char* kCannotCreateText = "Unable to create the log file\n";

/// Why no file can be created at `path` (the system's words), or "" when one can; the
/// file tried is removed again.
std::string CannotCreate(const std::string& path);

/// The file chooser: 0 cancelled, 1 an existing file, 2 a new name; read-only files
/// and names no file can be created under are refused with a message and the chooser
/// opens again.
int ChooseAndCheck(ui::Ui& ui, std::string* path);

/// Saving switch (value change) and file button (commit) of the logging page.
int cbSaving(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int);
int cbFile(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int);

/// The logging page's switch and the main panel's "Saving" lamp brought to what the next
/// run does (`data_file`): a write failure puts the lamp out for its own run only.
void ShowSavingChoice(ui::Ui& ui, state::State& s);

}  // namespace measure
