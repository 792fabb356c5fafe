#pragma once
// Rows of a run for watchers outside it: a bounded queue per watcher that the worker
// appends to and the watcher empties at its own pace. A full queue drops the new row and
// counts it; the run, its table and its log file never wait for a watcher.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "state/row_listener.h"
#include "state/state.h"

namespace measure {

struct TappedRow {
  std::int64_t wall_ns = 0;  // calendar time the row was logged, UTC
  std::string date, time;    // dd-mm-yyyy, hh:mm:ss as the analyzer gave them
  std::vector<double> values;
};

class RowQueue final : public state::RowListener {
 public:
  explicit RowQueue(std::size_t capacity) : capacity_(capacity) {}

  void Row(std::int64_t wall_ns, std::string_view date, std::string_view time,
           const double* values, int count) noexcept override;
  /// Moves every queued row, oldest first, to the end of `out`; returns how many.
  std::size_t Take(std::vector<TappedRow>* out);
  /// Rows dropped so far because the queue was full.
  std::uint64_t dropped() const;
  std::size_t capacity() const { return capacity_; }

 private:
  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::deque<TappedRow> rows_;
  std::uint64_t dropped_ = 0;
};

/// `listener` gets every row logged from now on, until detached.
void AttachRows(state::State& s, std::shared_ptr<state::RowListener> listener);
void DetachRows(state::State& s, const std::shared_ptr<state::RowListener>& listener);

}  // namespace measure
