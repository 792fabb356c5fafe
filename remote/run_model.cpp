/*
 * Collects logged rows and the host's context, and writes them as JSON text for the page. Add
 * feeds a bounded history and a list of points not yet sent, while SetContext compares the new
 * context with the old and raises flags for what differs. Full and Delta choose the opening and
 * the points, then both go through Finish, which appends the common tail and resets the sent
 * state. Since building a message changes that state, each one consumes the news it carries.
 */
#include "remote/run_model.h"

#include <algorithm>

#include "remote/json_text.h"

namespace remote {
namespace {

constexpr std::size_t kRateSeconds = 10;

// The key is written unescaped, so it has to be a plain literal without quotes or backslashes.
void AppendKey(std::string* out, const char* key) {
  out->push_back('"');
  *out += key;
  *out += "\":";
}

}  // namespace

// The floor of 4 leaves at least two points after a thinning.
RunModel::RunModel(std::size_t history) : capacity_(std::max<std::size_t>(history, 4)) {}

// The sent counters keep their values. SetContext raises context_changed_ for the same column
// change, so the next Delta is a full picture whatever they hold.
void RunModel::Restart() {
  history_.clear();
  unsent_.clear();
  newest_.reset();
  rows_ = 0;
  first_ms_ = 0;
  stride_ = 1;
  since_kept_ = 0;
  seconds_.clear();
}

void RunModel::SetContext(RunContext c) {
  bool same_columns = c.columns.size() == context_.columns.size();
  bool same_units = same_columns;
  // Units are compared only while the names match. A changed unit alone keeps the history but
  // still calls for a full picture.
  for (std::size_t i = 0; same_columns && i < c.columns.size(); ++i) {
    same_columns = c.columns[i].name == context_.columns[i].name;
    same_units = same_units && c.columns[i].unit == context_.columns[i].unit;
  }
  if (!same_columns) Restart();
  // The flags are OR-ed so that several contexts between two messages lose no change; only a sent
  // message clears them.
  context_changed_ = context_changed_ || !same_columns || !same_units ||
                     c.notebook != context_.notebook || c.analyzer != context_.analyzer;
  status_changed_ = status_changed_ || c.error != context_.error ||
                    c.running != context_.running || c.seconds_left != context_.seconds_left;
  context_ = std::move(c);
}

void RunModel::Add(const measure::TappedRow& row) {
  const std::int64_t ms = row.wall_ns / 1000000;
  if (rows_ == 0) first_ms_ = ms;
  ++rows_;
  const std::int64_t second = row.wall_ns / 1000000000;
  // Rows of one second share an entry, and a second without rows gets none.
  if (!seconds_.empty() && seconds_.back().first == second) {
    ++seconds_.back().second;
  } else {
    seconds_.emplace_back(second, 1);
    if (seconds_.size() > kRateSeconds + 1) seconds_.erase(seconds_.begin());
  }
  // Set before the stride test, so the newest row is known even when the history skips it.
  newest_ = Point{ms, row.values};
  if (++since_kept_ < stride_) return;
  since_kept_ = 0;
  history_.push_back(*newest_);
  unsent_.push_back(*newest_);
  if (history_.size() < capacity_) return;
  // Thinned to every second point, the oldest kept: the picture starts at the run's start.
  std::size_t kept = 0;
  // Points 0, 1, 2, 3 become 0, 2. unsent_ is left whole, so a delta can still carry points the
  // history has let go.
  for (std::size_t i = 0; i < history_.size(); i += 2, ++kept)
    if (kept != i) history_[kept] = std::move(history_[i]);
  history_.resize(kept);
  stride_ *= 2;
}

double RunModel::Rate() const {
  // Whole seconds only: the newest one is still filling.
  if (seconds_.size() < 3) return 0;
  int rows = 0;
  // The oldest entry is left out too, as it may be partial. Counts 3, 5, 5, 2 in seconds 10 to 13
  // give 10 rows over 2 seconds, so 5; silent seconds inside the span lower the rate.
  for (std::size_t i = 1; i + 1 < seconds_.size(); ++i) rows += seconds_[i].second;
  const double span = static_cast<double>(seconds_[seconds_.size() - 2].first - seconds_[1].first + 1);
  return rows / span;
}

void RunModel::AppendStatus(std::string* out) const {
  AppendKey(out, "status");
  *out += "{";
  AppendKey(out, "rows");
  *out += std::to_string(rows_);
  *out += ',';
  AppendKey(out, "rate");
  AppendNumber(out, Rate());
  *out += ',';
  AppendKey(out, "elapsed");
  AppendNumber(out, newest_ ? static_cast<double>(newest_->ms - first_ms_) * 1e-3 : 0.0);
  *out += ',';
  AppendKey(out, "left");
  if (context_.seconds_left) AppendNumber(out, *context_.seconds_left);
  else *out += "null";
  *out += ',';
  AppendKey(out, "running");
  *out += context_.running ? "true" : "false";
  *out += ',';
  AppendKey(out, "dropped");
  *out += std::to_string(dropped_);
  *out += ',';
  AppendKey(out, "error");
  AppendString(out, context_.error);
  *out += "}";
}

void RunModel::AppendPoints(std::string* out, const std::vector<Point>& points) const {
  AppendKey(out, "points");
  *out += '[';
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i > 0) *out += ',';
    *out += '[';
    *out += std::to_string(points[i].ms);
    for (double v : points[i].v) {
      *out += ',';
      AppendNumber(out, v);
    }
    *out += ']';
  }
  *out += ']';
}

void RunModel::AppendNewest(std::string* out) const {
  AppendKey(out, "newest");
  if (!newest_) {
    *out += "null";
    return;
  }
  *out += '[';
  *out += std::to_string(newest_->ms);
  for (double v : newest_->v) {
    *out += ',';
    AppendNumber(out, v);
  }
  *out += ']';
}

std::string RunModel::Full() {
  std::string out = "{\"kind\":\"full\",";
  AppendKey(&out, "analyzer");
  AppendString(&out, context_.analyzer);
  out += ',';
  AppendKey(&out, "columns");
  out += '[';
  for (std::size_t i = 0; i < context_.columns.size(); ++i) {
    if (i) out += ',';
    out += "{\"name\":";
    AppendString(&out, context_.columns[i].name);
    out += ",\"unit\":";
    AppendString(&out, context_.columns[i].unit);
    out += '}';
  }
  out += "],";
  AppendKey(&out, "notebook");
  out += '[';
  for (std::size_t i = 0; i < context_.notebook.size(); ++i) {
    if (i) out += ',';
    AppendString(&out, context_.notebook[i]);
  }
  out += "],";
  AppendKey(&out, "capacity");
  out += std::to_string(capacity_);
  out += ',';
  context_changed_ = false;
  return Finish(std::move(out), history_);
}

std::string RunModel::Delta() {
  if (context_changed_) return Full();
  // sent_rows_ starts at -1, so it cannot equal a row count before the first message.
  if (rows_ == sent_rows_ && dropped_ == sent_dropped_ && !status_changed_) return {};
  return Finish("{\"kind\":\"delta\",", unsent_);
}

std::string RunModel::Finish(std::string out, const std::vector<Point>& points) {
  AppendStatus(&out);
  out += ',';
  AppendPoints(&out, points);
  out += ',';
  AppendNewest(&out);
  out += '}';
  // `points` may refer to unsent_ itself, so it is cleared only after the points are written.
  unsent_.clear();
  sent_rows_ = rows_;
  sent_dropped_ = dropped_;
  status_changed_ = false;
  return out;
}

}  // namespace remote
