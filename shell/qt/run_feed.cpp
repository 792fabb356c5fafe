/*
 * Turns the text lines of a run's data table into timed rows, counts and a row rate. Update asks
 * the model what changed since the last revision read, tells headers from rows, and sends the rows
 * through Take and Place, which parse, time, count and store them. Review fills the same state
 * from a finished log; while reviewing_ is set, Update passes over edits until a new run shows.
 * State changes before the matching signal goes out, so a slot can read the counts and the store
 * straight from the feed.
 */
#include "shell/qt/run_feed.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <sstream>

#include "analysis/log_reader.h"
#include "shell/qt/renderer.h"

namespace qtui {
namespace {

std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string t; in >> t;) out.push_back(std::move(t));
  return out;
}

// Up to three numbers joined by one of `separators`, e.g. "1/2/2026" or "01-02-2026".
bool ThreeNumbers(const std::string& text, const char* separators, int out[3]) {
  const char* p = text.data();
  const char* end = p + text.size();
  for (int k = 0; k < 3; ++k) {
    // Parsing stops at the first character that is no digit, so in "01-02-2026" the dash ends the
    // number and is then checked as a separator.
    auto [next, ec] = std::from_chars(p, end, out[k]);
    if (ec != std::errc() || next == p) return false;
    p = next;
    if (k < 2) {
      if (p == end || std::strchr(separators, *p) == nullptr) return false;
      ++p;
    }
  }
  // Text left after the third number is a failure too; out may have been written by then.
  return p == end;
}

}  // namespace

std::optional<std::vector<std::string>> HeaderNames(const std::string& line) {
  std::vector<std::string> t = Tokens(line);
  if (t.size() < 2 || t[0] != "Date" || t[1] != "Time") return std::nullopt;
  return std::vector<std::string>(t.begin() + 2, t.end());
}

std::optional<double> ClockSeconds(const std::string& date, const std::string& time) {
  int d[3], t[3];
  if (!ThreeNumbers(date, "/-.", d) || !ThreeNumbers(time, ":", t)) return std::nullopt;
  using namespace std::chrono;
  const year_month_day ymd{year{d[2]}, month{static_cast<unsigned>(d[1])},
                           day{static_cast<unsigned>(d[0])}};
  // The calendar check turns down dates such as 31/2, the ranges hour 24 and second 60.
  if (!ymd.ok() || t[0] < 0 || t[0] > 23 || t[1] < 0 || t[1] > 59 || t[2] < 0 || t[2] > 59)
    return std::nullopt;
  const auto days = sys_days{ymd}.time_since_epoch().count();
  // For example 2/1/1970 0:01:05 is one day after the epoch: 86400 + 60 + 5 = 86465.
  return static_cast<double>(days) * 86400.0 + t[0] * 3600.0 + t[1] * 60.0 + t[2];
}

std::optional<TableRow> ParseRow(const std::string& line, std::size_t columns) {
  std::vector<std::string> t = Tokens(line);
  // Date and time are two tokens, so a row of three values has exactly five.
  if (t.size() != columns + 2) return std::nullopt;
  const std::optional<double> at = ClockSeconds(t[0], t[1]);
  if (!at) return std::nullopt;
  TableRow row;
  row.time = *at;
  row.values.reserve(columns);
  for (std::size_t i = 2; i < t.size(); ++i) {
    double v = 0;
    const char* end = t[i].data() + t[i].size();
    auto [next, ec] = std::from_chars(t[i].data(), end, v);
    // A number must use up its whole token: "1.5V" rejects the line instead of yielding 1.5.
    if (ec != std::errc() || next != end) return std::nullopt;
    row.values.push_back(v);
  }
  return row;
}

std::string SpanText(double seconds) {
  // 3725.9 becomes 3725 and prints as 01:02:05; a negative span prints as zero.
  const auto s = static_cast<long long>(std::max(0.0, std::floor(seconds)));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  return buf;
}

double RunCounts::Elapsed() const {
  if (rows == 0) return 0;
  // The first row closes its first cycle: the run began one row spacing before it.
  return last - first + (rate > 0 ? 1.0 / rate : 0.0);
}

RunFeed::RunFeed(Renderer& renderer, std::string panel, int control)
    : renderer_(renderer), panel_name_(std::move(panel)), control_(control) {
  connect(&renderer_, &Renderer::ControlRefreshed, this, [this](int panel, int control) {
    // The name is looked up on every refresh of this control number, so the panel need not exist
    // when the feed is made.
    if (control == control_ && panel == renderer_.model().PanelByName(panel_name_)) Update();
  });
}

void RunFeed::Restart(const std::vector<std::string>& names) {
  names_ = names;
  newest_.reset();
  newest_line_.clear();
  counts_ = RunCounts{};
  store_.Clear();
  seconds_.clear();
  Q_EMIT Restarted();
}

void RunFeed::Take(const std::string& line, std::vector<TableRow>* rows) {
  std::optional<TableRow> row = ParseRow(line, names_.size());
  // Before a header is known there are no columns, and a bare date and time would parse as a row
  // without values.
  if (!row || names_.empty()) return;
  Place(*row);
  newest_line_ = line;
  rows->push_back(std::move(*row));
}

void RunFeed::Place(TableRow& r) {
  TableRow* row = &r;
  // Rows of one second are spread over it at the pace of the second before.
  const auto second = static_cast<std::int64_t>(std::floor(row->time));
  if (seconds_.empty() || seconds_.back().first != second) seconds_.emplace_back(second, 0);
  const int k = seconds_.back().second++;
  // After a second with 4 rows, the next rows fall at .0, .25, .5 and .75. A fifth has k = 4 and
  // divides by 5, giving .8, so times keep rising and stay inside the second.
  const int pace = seconds_.size() >= 2 ? seconds_[seconds_.size() - 2].second : k + 1;
  row->time = static_cast<double>(second) + static_cast<double>(k) / std::max(pace, k + 1);
  constexpr std::size_t kRateSeconds = 12;
  if (seconds_.size() > kRateSeconds) seconds_.pop_front();
  if (seconds_.size() >= 2) {
    // The newest second is still filling and is left out of the sum. Seconds 10, 11 and 12 holding
    // 4, 4 and 1 rows give (4 + 4) / (12 - 10) = 4 per second.
    int before_newest = 0;
    for (std::size_t i = 0; i + 1 < seconds_.size(); ++i) before_newest += seconds_[i].second;
    counts_.rate = before_newest / static_cast<double>(seconds_.back().first - seconds_.front().first);
  }
  if (counts_.rows == 0) counts_.first = row->time;
  counts_.last = row->time;
  ++counts_.rows;
  newest_ = *row;
  store_.Add(row->time, row->values);
}

void RunFeed::Review(const analysis::LogData& log) {
  reviewing_ = true;  // before the restart: those that follow it see a finished run
  Restart(log.names);
  TableRow row;
  row.values.resize(log.names.size());
  for (std::size_t i = 0; i < log.rows(); ++i) {
    // Place overwrites the time with its spread value, so it is set afresh here for each reading.
    row.time = log.times[i];
    for (std::size_t k = 0; k < row.values.size(); ++k) row.values[k] = log.columns[k][i];
    Place(row);
  }
  // Those that follow the newest row show the run's last one; the rest read the store.
  Q_EMIT RowsAdded(newest_ ? std::vector<TableRow>{*newest_} : std::vector<TableRow>{});
}

void RunFeed::Update() {
  const int panel = renderer_.model().PanelByName(panel_name_);
  if (panel <= 0) return;
  ui::TextChanges ch;
  if (renderer_.model().TextBoxChanges(panel, control_, revision_.value_or(~std::uint64_t{0}), &ch) < 0)
    return;
  // A refresh also comes when the panel is merely redrawn; the same revision means no new text.
  if (revision_ && *revision_ == ch.revision) return;
  // Recorded before any signal, so a slot that leads back here stops at the test above while the
  // table is unchanged.
  revision_ = ch.revision;
  if (reviewing_) {
    // Rows of the run underway wait in the table; a new run (the table emptied or made
    // anew, or a header put first) ends the review.
    const bool new_run = ch.whole || std::any_of(ch.edits.begin(), ch.edits.end(), [](const ui::TextEdit& e) {
                           return e.index == 0 && !e.inserted.empty() && HeaderNames(e.inserted.front());
                         });
    if (!new_run) return;
    reviewing_ = false;
    // Without the reset the nested call would stop at the equal-revision test and the new run's
    // lines would not be read. reviewing_ is already false, so that call goes past this branch.
    revision_.reset();
    Update();
    Q_EMIT ReviewEnded();
    return;
  }
  std::vector<TableRow> rows;
  if (ch.whole) {
    std::optional<std::vector<std::string>> names;
    if (!ch.lines.empty()) names = HeaderNames(ch.lines.front());
    std::size_t from = names ? 1 : 0;
    // The same table further on (its edits came faster than they were read): the rows
    // after the newest one taken are new, the run goes on.
    std::size_t seen = 0;
    if (counts_.rows && names && *names == names_)
      for (std::size_t i = ch.lines.size(); i-- > 1 && !seen;)
        if (ch.lines[i] == newest_line_) seen = i;
    if (seen) from = seen + 1;
    else Restart(names.value_or(std::vector<std::string>{}));
    for (std::size_t i = from; i < ch.lines.size(); ++i) Take(ch.lines[i], &rows);
  } else {
    for (const ui::TextEdit& e : ch.edits) {
      std::size_t from = 0;
      if (e.index == 0 && !e.inserted.empty())
        if (auto names = HeaderNames(e.inserted.front())) {
          // Rows gathered so far belong to the old table and must reach the listeners before
          // Restarted.
          if (!rows.empty()) Q_EMIT RowsAdded(std::exchange(rows, {}));
          Restart(*names);
          from = 1;
        }
      for (std::size_t i = from; i < e.inserted.size(); ++i) Take(e.inserted[i], &rows);
    }
  }
  if (!rows.empty()) Q_EMIT RowsAdded(rows);
}

}  // namespace qtui
