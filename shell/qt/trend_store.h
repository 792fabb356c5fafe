#pragma once
// Every row of a run, for the trends and the data table: a week at ten rows a second is
// six million rows, so the store keeps them in fixed blocks (no copy of the whole run
// when it grows) with the time as a float offset from its block's whole second, and
// answers "lowest and highest value of a column over rows [a, b)" from a summary pyramid
// (min/max of 16, 256, ... rows) in a few dozen steps whatever the span. Qt-free.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

namespace qtui {

/// Elements in fixed blocks: growing never moves (and so never copies) what is stored.
template <class T>
class BlockVector {
 public:
  static constexpr std::size_t kShift = 12;
  static constexpr std::size_t kBlock = std::size_t{1} << kShift;

  std::size_t size() const { return size_; }
  const T& operator[](std::size_t i) const { return blocks_[i >> kShift][i & (kBlock - 1)]; }
  T& operator[](std::size_t i) { return blocks_[i >> kShift][i & (kBlock - 1)]; }
  T& back() { return (*this)[size_ - 1]; }
  void push_back(const T& v) {
    if ((size_ & (kBlock - 1)) == 0 && (size_ >> kShift) == blocks_.size())
      blocks_.push_back(std::make_unique_for_overwrite<T[]>(kBlock));
    (*this)[size_++] = v;
  }
  void clear() {
    blocks_.clear();
    size_ = 0;
  }
  std::size_t bytes() const {
    return blocks_.size() * kBlock * sizeof(T) + blocks_.capacity() * sizeof(blocks_[0]);
  }

 private:
  std::vector<std::unique_ptr<T[]>> blocks_;
  std::size_t size_ = 0;
};

/// Lowest and highest finite value seen; empty while lo > hi.
struct MinMax {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  bool empty() const { return !(lo <= hi); }
  void Add(double v);
  void Add(const MinMax& m);
};

class TrendStore {
 public:
  static constexpr int kFanShift = 4;  // each summary level covers 16 entries of the one below

  void Clear();
  /// Appends a row. Values past the store's columns add columns (empty for earlier rows);
  /// a row with fewer values has none in the others. A row dated before the one before
  /// it is placed at that row's time: the time axis stays ordered, so it can be searched.
  void Add(double time, std::span<const double> values);

  std::size_t size() const { return times_.size(); }
  std::size_t columns() const { return columns_.size(); }
  double time(std::size_t row) const;
  /// Column `c`'s value of `row`; NaN for an unknown column.
  double value(int c, std::size_t row) const;
  /// The first row at or after `t`, and the first row after `t`.
  std::size_t LowerBound(double t) const;
  std::size_t UpperBound(double t) const;
  /// The finite values of column `c` over rows [from, to).
  MinMax Range(int c, std::size_t from, std::size_t to) const;
  /// What the store holds on the heap.
  std::size_t bytes() const;

 private:
  struct Column {
    BlockVector<double> values;
    std::vector<BlockVector<MinMax>> levels;  // level k: min/max of 16^(k+1) rows each
  };
  void Push(Column& col, double v);
  template <class Before>
  std::size_t Search(double t, Before before) const;

  // Per block of rows, its first row's whole second; each row is a float offset from it.
  // Whole seconds stay whole for 194 days of offset: a block's 4096 rows spread wider
  // than that (a step run of months) keep their times to within the float's step.
  std::vector<double> bases_;
  BlockVector<float> times_;
  double last_ = 0;
  std::vector<std::unique_ptr<Column>> columns_;
};

}  // namespace qtui
