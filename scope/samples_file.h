#pragma once
// The retrieved samples as rows: the main panel's data table lines and the samples
// file. Row p holds the time p / scope_rate and, per plot item, its sample at index p
// or a blank cell where p lies outside the item's window or was not received.

#include <cstdint>
#include <string>
#include <string_view>

#include "state/state.h"

namespace scope {

/// Rows first … last, both included; empty when no item has a received sample.
struct RowSpan {
  std::int64_t first = 0;
  std::int64_t last = -1;
  bool empty() const { return last < first; }
};
RowSpan RowsOf(const state::Retrieval& r);

/// The data table's header: "Time, s" and every item's label, each padded to 15.
std::string TableHeader(const state::Retrieval& r);
/// Row p of the data table (its cells padded to 15); `out` is replaced.
void TableLine(const state::Retrieval& r, double scope_rate, std::int64_t p, std::string* out);

/// Settings of the file, from the log-file settings.
struct SamplesFormat {
  char separator = ';';
  bool header = false;
  bool decimal_point = true;  ///< false: every "." of a data line becomes ","
};
SamplesFormat FormatOf(const state::AsParam& a);

/// Writes the samples file: `first_line`, the header when switched on, the rows.
/// Returns 0, or -1 when the file cannot be opened or written.
int WriteSamplesFile(const std::string& path, std::string_view first_line, const SamplesFormat& f,
                     double scope_rate, const state::Retrieval& r);

/// Samples file names: "%s_%i.txt" for the timer's captures, "%s_%ismp.txt" for the
/// value-triggered ones; `base` is the run's file name without its ".txt".
std::string SamplesFileName(std::string_view base, int n, bool triggered);

}  // namespace scope
