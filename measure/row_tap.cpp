/*
 * Hands logged rows from the run to watchers through a mutex-guarded queue per watcher, and
 * attaches or detaches those watchers on the state's listener list.
 */
#include "measure/row_tap.h"

#include <algorithm>
#include <iterator>

namespace measure {

void RowQueue::Row(std::int64_t wall_ns, std::string_view date, std::string_view time,
                   const double* values, int count) noexcept {
  try {
    // The texts and values are copied before the lock is taken, so allocation does not hold up
    // Take. A negative count gives an empty row.
    TappedRow r{wall_ns, std::string(date), std::string(time),
                std::vector<double>(values, values + std::max(count, 0))};
    std::lock_guard lock(mutex_);
    if (rows_.size() >= capacity_) {
      ++dropped_;
      return;
    }
    rows_.push_back(std::move(r));
  } catch (...) {
    // Out of memory: the row is lost to this watcher only.
    std::lock_guard lock(mutex_);
    ++dropped_;
  }
}

std::size_t RowQueue::Take(std::vector<TappedRow>* out) {
  std::deque<TappedRow> taken;
  {
    std::lock_guard lock(mutex_);
    // Swapping keeps the lock short: Row waits for the exchange, not for the move into `out`.
    taken.swap(rows_);
  }
  out->insert(out->end(), std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end()));
  return taken.size();
}

std::uint64_t RowQueue::dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

void AttachRows(state::State& s, std::shared_ptr<state::RowListener> listener) {
  s.row_listeners.With([&](auto& list) { list.push_back(std::move(listener)); });
}

void DetachRows(state::State& s, const std::shared_ptr<state::RowListener>& listener) {
  s.row_listeners.With([&](auto& list) { std::erase(list, listener); });
}

}  // namespace measure
