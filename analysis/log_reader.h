#pragma once
// Finished log files read back: the first file with its continuation files joined in
// order, into compact columns (one time and one float per value and row), in one pass
// over large blocks. A file that is not a log file is refused with the reason.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace analysis {

/// A value column's name taken apart: "Iharm2-5" is stem "Iharm", channel 2, order 5;
/// "Utrms1" has no order (-1). The channel is the first run of digits.
struct ColumnName {
  std::string stem;
  int channel = 0;
  int order = -1;
};
ColumnName SplitColumnName(const std::string& name);

struct LogData {
  std::vector<std::string> files;   // the files joined, first file first
  std::string header;               // the first line as written, without the line feed
  char separator = ';';
  bool date_time = true;            // rows carry date and time columns
  std::vector<std::string> names;   // the value columns
  std::vector<double> times;        // per row: seconds of its date and time as UTC
  std::vector<std::vector<float>> columns;  // per value column, one value per row
  std::uint64_t bytes = 0;          // of all files
  std::vector<std::string> notes;   // what was taken with care (a cut last line)

  std::size_t rows() const { return times.size(); }
  /// The column of this name; -1 when the log has none.
  int Find(const std::string& name) const;
};

/// Called as the reading goes on with the bytes read so far and those of all files
/// found; false cancels.
using ReadProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

enum ReadStatus { kReadOk = 0, kReadCancelled = -1, kReadFailed = -2 };

/// The continuation files that follow `first` ("NAME_N.txt" continues in NAME_N+1.txt,
/// ...), as long as each one exists and starts with the same header line.
std::vector<std::string> LogFileSet(const std::string& first);

/// Reads a log file and its continuation files. kReadFailed with `why` saying what is
/// wrong (the file that cannot be read, the line that is no row of a log).
int ReadLog(const std::string& first, LogData* out, std::string* why,
            const ReadProgress& progress = {});

/// The notebook stored beside a log file ("NAME_not.txt" for "NAME_N.txt"); "" when
/// there is none. Its lines, without line feeds.
std::string NotebookPathOf(const std::string& log_file);
std::vector<std::string> ReadLines(const std::string& path);

}  // namespace analysis
