#pragma once
// What the live view shows of a run, kept on the server's side: the columns with their
// units, the analyzer, the newest row, the counts, the trend of the whole run and the
// notebook. A trend keeps at most `history` points: when full, every second point goes
// and from then on only every second row is kept (the stride doubles), so a run of
// days costs the same as one of minutes. The newest row is always shown after it.
//
// Two messages go to the page: a whole picture ("full", for a new watcher and after a
// thinning) and the news since the last message ("delta"). Not thread-safe: the
// server's thread owns it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "measure/row_tap.h"

namespace remote {

struct Column {
  std::string name, unit;  // UTF-8
};

/// What the host knows of the run besides its rows (given from the host's own thread).
struct RunContext {
  std::vector<Column> columns;
  std::string analyzer;                // identity, UTF-8
  std::vector<std::string> notebook;   // lines, UTF-8
  std::optional<double> seconds_left;  // a limited run's time left
  std::string error;                   // the last failure told, with its cause line
  bool running = false;
};

class RunModel {
 public:
  explicit RunModel(std::size_t history = 600);

  /// A context whose columns differ from the last starts the picture afresh.
  void SetContext(RunContext c);
  void Add(const measure::TappedRow& row);
  /// Rows the queue could not hold (the page says so).
  void SetDropped(std::uint64_t dropped) { dropped_ = dropped; }

  /// The whole picture; marks everything as sent.
  std::string Full();
  /// What changed since the last message, or a full picture when the columns or the
  /// notebook did; "" when nothing changed.
  std::string Delta();

  std::int64_t rows() const { return rows_; }
  std::size_t history_points() const { return history_.size(); }
  int stride() const { return stride_; }
  /// Rows per second over the last seconds; 0 before two seconds are seen.
  double Rate() const;

 private:
  struct Point {
    std::int64_t ms;  // milliseconds since 1970, UTC
    std::vector<double> v;
  };
  void Restart();
  void AppendStatus(std::string* out) const;
  void AppendPoints(std::string* out, const std::vector<Point>& points) const;
  /// `out` ended with the status, `points` and the newest row, and all of it noted as sent.
  std::string Finish(std::string out, const std::vector<Point>& points);
  void AppendNewest(std::string* out) const;

  const std::size_t capacity_;
  RunContext context_;
  std::vector<Point> history_;
  std::vector<Point> unsent_;  // appended to history_ since the last message
  std::optional<Point> newest_;
  std::int64_t rows_ = 0;
  std::int64_t first_ms_ = 0;
  int stride_ = 1;
  std::int64_t since_kept_ = 0;
  std::int64_t sent_rows_ = -1;
  bool context_changed_ = true;  // what only a full picture carries
  bool status_changed_ = false;
  std::uint64_t dropped_ = 0, sent_dropped_ = 0;
  // Rows per whole second, newest last, for the rate.
  std::vector<std::pair<std::int64_t, int>> seconds_;
};

}  // namespace remote
