#pragma once
// The rows of a run as a front end sees them: a data table whose line 0 names the columns
// ("Date", "Time", then one name per value) and whose further lines are rows of a date
// (dd-mm-yyyy), a time (hh:mm:ss) and the values. RunFeed follows such a table through the
// model's edits and hands on each new row once, with the run's counts and rate.

#include <QObject>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/qt/trend_store.h"
#include "shell/ui/ui.h"

namespace analysis {
struct LogData;
}

namespace qtui {

class Renderer;

struct TableRow {
  double time = 0;              // seconds on the row's clock (date and time as UTC)
  std::vector<double> values;   // one per value column
};

/// The value columns' names of a header line; nullopt when the line is no header.
std::optional<std::vector<std::string>> HeaderNames(const std::string& line);
/// A row of `columns` values; nullopt for any other line (notices, a header).
std::optional<TableRow> ParseRow(const std::string& line, std::size_t columns);
/// Seconds of a "d/m/yyyy" date and an "h:m:s" time (leading zeros optional, "-" taken
/// for "/" too); nullopt when either does not parse.
std::optional<double> ClockSeconds(const std::string& date, const std::string& time);
/// "hh:mm:ss" (hours past 99 widen the field) for a span of seconds, rounded down.
std::string SpanText(double seconds);

/// Counts of the rows since the table was last started afresh.
struct RunCounts {
  std::int64_t rows = 0;
  double rate = 0;       // rows per second over the last seconds; 0 before it is known
  double first = 0, last = 0;  // times of the first and the newest row
  /// Time the run has taken so far: from its first row's cycle start to the newest row.
  double Elapsed() const;
};

class RunFeed final : public QObject {
  Q_OBJECT

 public:
  /// Follows text box `control` of the panel named `panel` (resolved when it exists).
  RunFeed(Renderer& renderer, std::string panel, int control);

  const std::vector<std::string>& names() const { return names_; }
  const std::optional<TableRow>& newest() const { return newest_; }
  const RunCounts& counts() const { return counts_; }
  /// Every row since the table was last started afresh, also those it has rolled out.
  const TrendStore& store() const { return store_; }

  /// Reads what changed in the table now (the renderer calls it on every refresh).
  void Update();
  /// Shows the rows of a finished run instead of the table's, read-only, until the
  /// table starts a new run (a new header, a whole new table, or emptied).
  void Review(const analysis::LogData& log);
  bool reviewing() const { return reviewing_; }

 Q_SIGNALS:
  /// The table started afresh (new header or emptied): every row so far is gone.
  void Restarted();
  /// New rows, oldest first.
  void RowsAdded(const std::vector<TableRow>& rows);
  /// A finished run shown by Review gave way to the table's new run (after Restarted).
  void ReviewEnded();

 private:
  void Restart(const std::vector<std::string>& names);
  void Take(const std::string& line, std::vector<TableRow>* rows);
  /// Spreads a row over its second, counts it and stores it.
  void Place(TableRow& row);

  Renderer& renderer_;
  std::string panel_name_;
  int control_;
  std::optional<std::uint64_t> revision_;
  std::vector<std::string> names_;
  std::optional<TableRow> newest_;
  std::string newest_line_;  // as the table has it, to find it again in a whole copy
  RunCounts counts_;
  TrendStore store_;
  // Rows per whole second of the clock, newest last: the rate and where in its second a
  // row falls (rows carry whole seconds only).
  std::deque<std::pair<std::int64_t, int>> seconds_;
  bool reviewing_ = false;
};

}  // namespace qtui
