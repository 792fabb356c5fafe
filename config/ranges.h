#pragma once
// Range choices from the analyzer's range lists, clamp ranges and the units each
// current sensor gives its range texts.

#include <string>
#include <string_view>
#include <vector>

namespace config {

/// One range choice item: its text and its value in V or A.
struct RangeItem {
  std::string label;
  double value = 0;
  bool operator==(const RangeItem&) const = default;
};

/// A range list holds at most this many ranges per channel.
inline constexpr int kMaxRanges = 19;

/// The line of channel index `channel` (from 0): the last terminated line when the
/// list has fewer, the whole list when it has none.
std::string_view RangeLine(std::string_view list, int channel);

/// The items of one channel's line "n,v1,...,vn": "%f" of v and `unit` for v >= 1,
/// of v x 1000 and `small_unit` otherwise (units carry their own leading space).
std::vector<RangeItem> DecodeRangeList(std::string_view list, int channel,
                                       std::string_view unit, std::string_view small_unit);

/// The six ranges N/32 .. N of a clamp with nominal current N (A).
std::vector<RangeItem> ClampRanges(double nominal);

/// Units of the current ranges for a current-sensor choice; an external sensor that
/// identifies itself as "Unknown" gives sensor units: "" and "m".
struct RangeUnits {
  std::string unit, small_unit;
};
RangeUnits CurrentUnits(int sensor_choice, std::string_view sensor_id);

}  // namespace config
