#pragma once
// Somebody outside the run that wants its rows as they are logged (a live view, a
// publisher). The run calls it from the acquisition worker for every row and must never
// wait on it: an implementation only copies the row into a bounded queue of its own.

#include <cstdint>
#include <string_view>

namespace state {

class RowListener {
 public:
  virtual ~RowListener() = default;
  /// One logged row: the calendar time it was taken at (ns since 1970, UTC), the row's
  /// date and time texts as the table shows them, and its values in list order.
  virtual void Row(std::int64_t wall_ns, std::string_view date, std::string_view time,
                   const double* values, int count) noexcept = 0;
};

}  // namespace state
