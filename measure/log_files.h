#pragma once
// Data log files: the names of first and continuation files, the header line, the
// data line, and the file the rows go to. One function (ClaimLogFileName) owns the
// naming rule.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "config/config_state.h"
#include "measure/as_param.h"
#include "measure/state.h"
#include "shell/ui/ui.h"

namespace measure {

inline constexpr const char* kLogChooserTitle =
    "Select filename for data logging or cancel for start without saving!";
inline constexpr const char* kLogWriteTitle = "Error";
inline constexpr const char* kLogWriteText = "Unable to write the log file\n";
/// Room FormatValue needs.
inline constexpr int kValueTextSize = 32;

/// `file_name` up to its first ".txt" (any case); the whole text when it has none.
std::string LogBase(std::string_view file_name);

/// The name "base_N.txt" of a new log file: N is the smallest number, `wanted` or
/// above, that no log file of this base has had in this program run, so a file written
/// earlier in the run is never overwritten. The number is taken (and stored in
/// `*number` when given).
std::string ClaimLogFileName(State& s, std::string_view base, int wanted, int* number = nullptr);

/// The header line with its line feed, or "" when the header switch is off.
std::string HeaderLine(const AsParam& a, const config::SignalList& list);

/// A value as "%.6e" with at least two exponent digits, in the "C" form whatever the
/// locale. Writes no terminator; returns the length.
int FormatValue(double v, char* out);

/// A data line from the value texts of FormatValue: date and time columns when
/// switched on, the values joined by the separator, every "." made ",", a line feed.
/// `out` is emptied first.
void DataLine(const AsParam& a, std::string_view date, std::string_view time,
              const std::string_view* values, int count, std::string* out);

/// A log file open for rows. Every line reaches the disk when written; the first
/// failure to open or write is kept so the run can report it once.
class LogFile {
 public:
  /// Created anew ("w") or appended to ("a").
  bool Create(const std::string& path) { return Open(path, "wb"); }
  bool Append(const std::string& path) { return Open(path, "ab"); }
  /// Opens an existing file and returns its first line (line feed included, "" when
  /// empty); later lines go to its end.
  bool OpenAfterHeader(const std::string& path, std::string* header);
  void Close() { file_.reset(); }
  bool is_open() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }

  /// Writes and flushes one line; false on failure.
  bool Write(std::string_view line);
  /// True once after the first failure of this file's life (open or write).
  bool TakeFailure();

 private:
  bool Open(const std::string& path, const char* mode);
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
  std::string path_;
  bool failed_ = false;
  bool reported_ = false;
};

/// Tells the operator once per file that it cannot be written.
void ReportLogFailure(ui::Ui& ui, LogFile& file);

/// The file chooser: 0 cancelled, 1 an existing file, 2 a new name; read-only files
/// are refused with a message and the chooser opens again.
int ChooseAndCheck(ui::Ui& ui, std::string* path);

/// Saving switch (value change) and file button (commit) of the logging page.
int cbSaving(ui::Ui& ui, State& s, int panel, int control, ui::Event event, int, int);
int cbFile(ui::Ui& ui, State& s, int panel, int control, ui::Event event, int, int);

}  // namespace measure
