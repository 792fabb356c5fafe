/*
 * Turns range-list text, or a clamp's nominal current, into labelled range choices. RangeLine
 * finds the channel's line, DecodeRangeList reads a count and then up to that many values through
 * NextNumber, and Item labels each one. The code works on text and numbers alone and leaves
 * filling the controls to its callers.
 */
#include "config/ranges.h"

#include <charconv>

#include "config/text_format.h"

namespace config {
namespace {

/// Reads one decimal number at `pos`, then skips the single separator after it.
bool NextNumber(std::string_view line, std::size_t* pos, double* v) {
  while (*pos < line.size() && (line[*pos] == ' ' || line[*pos] == '\r')) ++*pos;
  // After the last number the position may lie one past the end of the line, hence >= here.
  if (*pos >= line.size()) return false;
  const char* begin = line.data() + *pos;
  const char* end = line.data() + line.size();
  // from_chars does not accept a leading plus sign.
  if (*begin == '+') ++begin;
  auto [p, ec] = std::from_chars(begin, end, *v);
  if (ec != std::errc()) return false;
  *pos = static_cast<std::size_t>(p - line.data()) + 1;
  return true;
}

// Only the label is scaled: 0.5 with " mA" reads "500.000000 mA" while its value stays 0.5.
RangeItem Item(double v, std::string_view unit, std::string_view small_unit) {
  if (v >= 1.0) return {FixedSix(v) + std::string(unit), v};
  return {FixedSix(v * 1000.0) + std::string(small_unit), v};
}

}  // namespace

// Only lines ended by a line feed count: "a\nb" gives "a" for channel 1 too. The result is a view
// into `list` and must not outlive it.
std::string_view RangeLine(std::string_view list, int channel) {
  std::string_view last;
  bool any = false;
  std::size_t start = 0;
  for (int i = 0;; ++i) {
    std::size_t lf = list.find('\n', start);
    if (lf == std::string_view::npos) break;
    last = list.substr(start, lf - start);
    any = true;
    if (i == channel) return last;
    start = lf + 1;
  }
  return any ? last : list;
}

std::vector<RangeItem> DecodeRangeList(std::string_view list, int channel,
                                       std::string_view unit, std::string_view small_unit) {
  std::vector<RangeItem> out;
  std::string_view line = RangeLine(list, channel);
  std::size_t pos = 0;
  double count = 0;
  if (!NextNumber(line, &pos, &count)) return out;
  int n = static_cast<int>(count);
  if (n > kMaxRanges) n = kMaxRanges;
  for (int i = 0; i < n; ++i) {
    double v = 0;
    // A line with fewer values than its count keeps those already read.
    if (!NextNumber(line, &pos, &v)) break;
    out.push_back(Item(v, unit, small_unit));
  }
  return out;
}

std::vector<RangeItem> ClampRanges(double nominal) {
  std::vector<RangeItem> out;
  // Ascending order: a nominal 16 A gives 0.5 A, labelled in mA, then 1, 2, 4, 8 and 16 A.
  for (int d : {32, 16, 8, 4, 2, 1}) out.push_back(Item(nominal / d, " A", " mA"));
  return out;
}

RangeUnits CurrentUnits(int sensor_choice, std::string_view sensor_id) {
  if (sensor_choice == 1 && sensor_id.find("Unknown") != std::string_view::npos) {
    return {"", "m"};
  }
  return {" A", " mA"};
}

}  // namespace config
