/*
 * Rows enter through Add, which settles their time and hands one value per column to Push; Push
 * stores it raw and folds it into a running min/max entry at each summary level. All columns hold
 * as many values as there are rows, so one row number indexes times and columns alike. The
 * searches turn a time into a row number by bisection, and Range turns a span of rows into a
 * MinMax by climbing the levels Push built.
 */
#include "shell/qt/trend_store.h"

#include <algorithm>
#include <cmath>

namespace qtui {
namespace {

constexpr std::size_t kFan = std::size_t{1} << TrendStore::kFanShift;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

void MinMax::Add(double v) {
  if (!std::isfinite(v)) return;
  lo = std::min(lo, v);
  hi = std::max(hi, v);
}

void MinMax::Add(const MinMax& m) {
  lo = std::min(lo, m.lo);
  hi = std::max(hi, m.hi);
}

void TrendStore::Clear() {
  bases_.clear();
  times_.clear();
  columns_.clear();
  last_ = 0;
}

void TrendStore::Push(Column& col, double v) {
  const std::size_t row = col.values.size();
  col.values.push_back(v);
  // Row `row` belongs to entry row >> 4k of level k; a new entry starts at each multiple.
  std::size_t at = row;
  // Rows 0 to 15 make no level. Row 16 creates level 0, sums values 0 to 15 into its first entry
  // and opens entry 1 with its own value; row 256 creates level 1 in the same way from 16 entries
  // of level 0.
  for (std::size_t k = 0;; ++k) {
    at >>= kFanShift;
    const bool starts = (row & ((std::size_t{1} << (kFanShift * (k + 1))) - 1)) == 0;
    if (k == col.levels.size()) {
      if (!starts || row == 0) break;  // a level begins once a whole entry of it is full
      col.levels.emplace_back();
      // Its first entry sums up everything before this row.
      MinMax first;
      const auto& below = k == 0 ? nullptr : &col.levels[k - 1];
      for (std::size_t i = 0; i < kFan; ++i) {
        if (below) first.Add((*below)[i]);
        else first.Add(col.values[i]);
      }
      col.levels[k].push_back(first);
    }
    BlockVector<MinMax>& level = col.levels[k];
    if (at == level.size()) level.push_back(MinMax{});
    level.back().Add(v);
  }
}

void TrendStore::Add(double time, std::span<const double> values) {
  const std::size_t row = times_.size();
  // The negated test also catches a NaN time in a later row, which would break the order the
  // searches rely on.
  if (row > 0 && !(time >= last_)) time = last_;
  last_ = time;
  if ((row & (BlockVector<float>::kBlock - 1)) == 0) bases_.push_back(std::floor(time));
  const double base = bases_.back();
  const double offset = time - base;
  // An offset of 0.99999999, for instance, rounds to 1.0f and is then stepped down to the float
  // just below 1.
  float f = static_cast<float>(offset);
  // Rounding must not carry a row into the next second: the table shows whole seconds.
  while (f > 0 && std::floor(static_cast<double>(f)) > std::floor(offset)) f = std::nextafter(f, 0.0f);
  times_.push_back(f);
  // Push takes the row number from the column's own length, so a late column is first filled with
  // NaN up to this row.
  while (columns_.size() < values.size()) {
    auto col = std::make_unique<Column>();
    for (std::size_t i = 0; i < row; ++i) Push(*col, kNaN);
    columns_.push_back(std::move(col));
  }
  for (std::size_t c = 0; c < columns_.size(); ++c)
    Push(*columns_[c], c < values.size() ? values[c] : kNaN);
}

double TrendStore::time(std::size_t row) const {
  return bases_[row >> BlockVector<float>::kShift] + static_cast<double>(times_[row]);
}

double TrendStore::value(int c, std::size_t row) const {
  if (c < 0 || static_cast<std::size_t>(c) >= columns_.size()) return kNaN;
  return columns_[static_cast<std::size_t>(c)]->values[row];
}

template <class Before>
std::size_t TrendStore::Search(double t, Before before) const {
  std::size_t lo = 0, hi = size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (before(time(mid), t)) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

std::size_t TrendStore::LowerBound(double t) const {
  return Search(t, [](double row, double at) { return row < at; });
}

std::size_t TrendStore::UpperBound(double t) const {
  return Search(t, [](double row, double at) { return row <= at; });
}

MinMax TrendStore::Range(int c, std::size_t from, std::size_t to) const {
  MinMax r;
  if (c < 0 || static_cast<std::size_t>(c) >= columns_.size()) return r;
  const Column& col = *columns_[static_cast<std::size_t>(c)];
  to = std::min(to, col.values.size());
  if (from >= to) return r;
  // Ragged ends entry by entry at each level; the aligned middle goes one level up.
  std::size_t lo = from, hi = to;
  // For rows [5, 40) of 40, rows 5 to 15 and 32 to 39 are read raw and entry 1 of the first
  // summary level covers 16 to 31. Trimming hi to a multiple of 16 before climbing keeps rows at
  // or past `to` out of the result.
  for (std::size_t k = 0;; ++k) {
    auto take = [&](std::size_t i) {
      if (k == 0) r.Add(col.values[i]);
      else r.Add(col.levels[k - 1][i]);
    };
    const bool top = k == col.levels.size();
    while (lo < hi && (top || (lo & (kFan - 1)) != 0)) take(lo++);
    while (lo < hi && (hi & (kFan - 1)) != 0) take(--hi);
    if (lo >= hi) break;
    lo >>= kFanShift;
    hi >>= kFanShift;
  }
  return r;
}

std::size_t TrendStore::bytes() const {
  std::size_t n = bases_.capacity() * sizeof(double) + times_.bytes() +
                  columns_.capacity() * sizeof(columns_[0]);
  for (const auto& col : columns_) {
    n += sizeof(Column) + col->values.bytes() + col->levels.capacity() * sizeof(col->levels[0]);
    for (const auto& level : col->levels) n += level.bytes();
  }
  return n;
}

}  // namespace qtui
