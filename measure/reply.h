#pragma once
// Reading one packed reply of a run and, when a row is due, logging it into the data
// table, the plot buffer and the log file; the combination of readings between rows
// and gated logging on the first value.

#include <cstdint>
#include <string>
#include <vector>

#include "base/clock.h"
#include "measure/log_files.h"
#include "measure/popups.h"
#include "measure/reply_gathering.h"
#include "shell/ui/ui.h"
#include "state/state.h"

namespace measure {

inline constexpr int kRowNotDue = 888;
inline constexpr int kGatedOut = 666;
/// The reading crossed the value trigger's level: it went to a capture, not to a row.
inline constexpr int kCaptured = 777;
inline constexpr int kFlickerNew = 2;
inline constexpr int kFlickerFinished = 3;
/// Rows of the plot buffer and rows shown below the data table's header.
inline constexpr int kPlotRows = 51;
inline constexpr int kTableMaxLines = 10000;
inline constexpr int kColumnWidth = 15;

/// What a reading hands to the run: the header words of the reply.
struct RunRecord {
  std::uint32_t date = 0;
  std::uint32_t time = 0;
  float cycle = 0.0f;  // 0.0 marks the first reading of a run
  std::int32_t key = 0;
};

/// `values`[4..n) combined with a new reading, n = numbytes + 4; `count` readings are
/// already in. averaging: 0 last, 1 mean, 2 root mean square, 3 minimum, 4 maximum.
void ProcessData(const double* fresh, double* values, int numbytes, int averaging, int count);

/// The start (which 0) or stop (1) condition of gated logging on a digital-input value.
int CheckRunning(const state::AsParam& a, int which, double value);
/// The value trigger: the first value is above the level (`trigger_above` non-zero)
/// or below it.
bool TriggerFires(const state::AsParam& a, double first_value);
/// Advances `running` (0 waiting, 1 logging, 2 stopped) on the first value; true when
/// the reading is to be logged.
bool GateReading(const state::AsParam& a, int* running, double value);

/// The reader of one run: its buffers are sized once from the session's tables, and
/// the run's settings are its own copy, so a close on the UI thread that edits them
/// cannot change (or race with) a reading halfway through.
class ReplyReader {
 public:
  /// `from_worker`: the reader runs in the acquisition worker, whose failures are
  /// shown without waiting for the operator.
  ReplyReader(ui::Ui& ui, state::State& s, const state::AsParam& settings, bool from_worker = false);

  /// Reads one reply and places it. `values` holds numbytes + 4 reals. Results: 0
  /// (flicker mode 2) after a row, kRowNotDue, kGatedOut, kCaptured after a value-
  /// triggered capture, a flicker status other than 2, or a negative result after a
  /// failure (the operator has been told): -1 for a failed read.
  int ReadAndPlaceData(double* values, RunRecord* record, LogFile* file);

  /// The part after the read: `bytes` is the reply's data. Same results as above.
  int PlaceReading(const std::uint8_t* bytes, int byte_count, double* values,
                   RunRecord* record, LogFile* file);

  /// The status of the last failed read (a reader code, a VISA status, or
  /// VI_ERROR_TMO when no reply came in time).
  int last_error() const { return last_error_; }
  /// Log lines the last reading wrote (32 for a flicker reading of half-wave values, 0
  /// when no row was due or nothing is saved).
  int lines_logged() const { return lines_logged_; }

 private:
  /// `arrived` gets the time the reply was found.
  int Read(int* byte_count, base::Clock::TimePoint* arrived);
  /// PlaceReading of a reading that arrived at `now`.
  int Place(const std::uint8_t* bytes, int byte_count, double* values, RunRecord* record, LogFile* file,
            base::Clock::TimePoint now);
  /// The capture a crossing reading starts: continuous measurement stopped, the capture
  /// and its retrieval on the UI thread, continuous measurement again.
  int ValueTriggered(std::uint32_t date, std::uint32_t time);
  void LogRows(const double* values, const RunRecord& record, LogFile* file);
  /// A data-table line: date, time and one column per value, with room for the longest
  /// text of each.
  std::size_t TableLineRoom() const {
    return 2 * kColumnWidth + static_cast<std::size_t>(s_.number0 + 1) * kValueTextSize;
  }

  ui::Ui& ui_;
  state::State& s_;
  const Popups popups_;
  const state::AsParam a_;
  const int hwelle_;
  const float cycle_;
  int words_ = 0;  // numbytes + 4
  std::vector<std::uint8_t> raw_;
  std::vector<double> fresh_;
  std::vector<int> offset_;  // first value word of each item
  std::vector<std::string_view> views_;  // the value texts in the table line
  std::vector<double> plot_row_;
  std::vector<double> tap_row_;  // the row's values as logged, for the row listeners
  std::string table_line_, log_line_;
  // Combination state of the run.
  double accumulated_ = 0.0;
  int combined_ = 0;
  base::Clock::TimePoint previous_{};
  bool previous_set_ = false;  // previous_ holds the start of the cycle being timed
  int shown_ = 0;
  int captures_ = 0;  // value-triggered captures of the run: the samples files' numbers
  const bool from_worker_;
  int last_error_ = 0;
  int lines_logged_ = 0;
  ReplyGathering gathering_;
};

}  // namespace measure
