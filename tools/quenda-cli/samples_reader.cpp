/*
 * Reads a text file of scope samples back into the retrieval form: windows of sample indices, with
 * the values of all items in one array. ReadSamplesFile splits the header into labels, checks each
 * row cell by cell and collects values per item. RateOf then recovers the sampling rate and the
 * first row's index from the time column alone, by writing the times again and comparing the text.
 * The windows are built last, since they need that index. An error is returned as text, and the
 * caller's output is assigned after all checks have passed.
 */
#include "tools/quenda-cli/samples_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string_view>
#include <vector>

#include "config/value_text.h"
#include "scope/view.h"

namespace cli {
namespace {

constexpr std::string_view kTimeHead = "Time, s";

bool Digit(char c) { return c >= '0' && c <= '9'; }

/// The end of the number at `at` in `line` ("%.6e" with either decimal mark, or the
/// words of an infinite or undefined value); `at` when there is none.
std::size_t NumberEnd(std::string_view line, std::size_t at) {
  std::size_t i = at;
  if (i < line.size() && (line[i] == '-' || line[i] == '+')) ++i;
  const std::size_t digits = i;
  while (i < line.size() && Digit(line[i])) ++i;
  // Without digits, a run of letters is taken, so "-inf" ends at 4. A lone sign gives back the
  // start, which callers read as no number.
  if (i == digits) {
    while (i < line.size() && std::isalpha(static_cast<unsigned char>(line[i]))) ++i;
    return i == digits ? at : i;
  }
  // A mark belongs to the number just when a digit follows. After one mark a second ends the
  // number, so "1.5,2" stops at the comma, while "1,5;2" stops at the semicolon.
  if (i + 1 < line.size() && (line[i] == '.' || line[i] == ',') && Digit(line[i + 1])) {
    ++i;
    while (i < line.size() && Digit(line[i])) ++i;
  }
  // The exponent is taken whole or not at all: "5e+" ends before the 'e', and the caller then
  // meets an unexpected character.
  if (i < line.size() && (line[i] == 'e' || line[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < line.size() && (line[j] == '+' || line[j] == '-')) ++j;
    if (j < line.size() && Digit(line[j])) {
      while (j < line.size() && Digit(line[j])) ++j;
      i = j;
    }
  }
  return i;
}

/// The token in the "C" form.
std::string Plain(std::string_view token) {
  std::string t(token);
  std::replace(t.begin(), t.end(), ',', '.');
  return t;
}

std::optional<double> Number(const std::string& plain) {
  double v = 0;
  const char* b = plain.data();
  const char* e = b + plain.size();
  // from_chars accepts no leading plus sign. Reading *b is valid for an empty string too, as its
  // data ends in a null character.
  if (*b == '+') ++b;
  const auto [end, ec] = std::from_chars(b, e, v);
  // The whole token must be used up, and a value out of range for a double is refused.
  if (ec != std::errc() || end != e) return std::nullopt;
  return v;
}

std::string Formatted(double v) {
  char text[config::kValueTextSize];
  return std::string(text, static_cast<std::size_t>(config::FormatValue(v, text)));
}

/// The float rate r for which row k's time is written as p0 + k over r, with the index
/// p0 of the first row; nullopt when none fits every row.
std::optional<std::pair<float, std::int64_t>> RateOf(const std::vector<std::string>& times,
                                                     std::optional<double> stated) {
  // There must be at least one row, and the times must already have parsed, as both ends are
  // dereferenced unchecked. Three rows from 0 to 0.002 s estimate 2 / 0.002 = 1000 Hz.
  const std::size_t n = times.size();
  const double t0 = *Number(times.front()), t1 = *Number(times.back());
  std::vector<float> candidates;
  if (n >= 2 && t1 > t0) {
    // The estimate is good to a few parts in ten million; the rate written is a float
    // within a few of its steps.
    const float estimate = static_cast<float>((n - 1) / (t1 - t0));
    float up = estimate, down = estimate;
    candidates.push_back(estimate);
    // Neighbouring floats are added alternately above and below, so the candidates after the
    // estimate run outward, 64 on each side.
    for (int k = 0; k < 64; ++k) {
      candidates.push_back(up = std::nextafter(up, INFINITY));
      candidates.push_back(down = std::nextafter(down, 0.0f));
    }
  } else if (stated && *stated > 0) {
    // A single row has no spacing to measure, so the rate named in the first line is the one
    // candidate.
    candidates.push_back(static_cast<float>(*stated));
  }
  // Equality is tested on the formatted text, not the numbers, so the rounding of the written
  // times needs no tolerance.
  auto fits = [&](float r, std::int64_t p0, std::size_t k) {
    return Formatted(static_cast<double>(p0 + static_cast<std::int64_t>(k)) / r) == times[k];
  };
  for (float r : candidates) {
    // The index may be negative: a first time of -0.002 s at 1000 Hz gives -2.
    const auto p0 = static_cast<std::int64_t>(std::llround(t0 * r));
    // The first, last and middle rows reject most wrong rates cheaply before all rows are
    // formatted.
    if (!fits(r, p0, 0) || !fits(r, p0, n - 1) || !fits(r, p0, n / 2)) continue;
    bool all = true;
    for (std::size_t k = 0; all && k < n; ++k) all = fits(r, p0, k);
    if (all) return std::pair{r, p0};
  }
  return std::nullopt;
}

}  // namespace

std::string ReadSamplesFile(const std::string& path, SamplesFile* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot be read";
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // The binary stream keeps carriage returns, so files with CRLF line ends are trimmed here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  if (lines.size() < 2) return "holds no samples";
  SamplesFile f;
  f.first_line = lines[0];
  const std::string& head = lines[1];
  if (head.rfind(kTimeHead, 0) != 0 || head.size() <= kTimeHead.size())
    return "has no header line naming its items (\"Time, s\" and the item labels)";
  // The separator is whatever character follows the time heading; "Time, s;A;B" gives ';' and the
  // labels A and B. The length test above guarantees that it exists.
  f.separator = head[kTimeHead.size()];
  std::vector<std::string> labels;
  {
    std::string_view rest(head);
    rest.remove_prefix(kTimeHead.size() + 1);
    for (;;) {
      const std::size_t cut = rest.find(f.separator);
      labels.emplace_back(rest.substr(0, cut));
      if (cut == std::string_view::npos) break;
      rest.remove_prefix(cut + 1);
    }
  }
  const std::size_t items = labels.size();
  std::vector<std::string> times;
  // Per item: its first and last row and its values, which must not leave a gap.
  std::vector<std::int64_t> first(items, -1), last(items, -1);
  std::vector<std::vector<float>> values(items);
  bool comma_seen = false, point_seen = false;
  for (std::size_t row = 0; row + 2 < lines.size(); ++row) {
    const std::string_view line = lines[row + 2];
    // One empty line is allowed at the very end; elsewhere it is reported as a row without a time.
    if (line.empty() && row + 3 == lines.size()) break;
    const std::string where = "line " + std::to_string(row + 3);
    std::size_t at = NumberEnd(line, 0);
    if (at == 0) return where + ": no time";
    const std::string time = Plain(line.substr(0, at));
    if (!Number(time)) return where + ": no time";
    // The marks are watched in the time column alone. If it shows neither, decimal_point becomes
    // true.
    comma_seen |= line.substr(0, at).find(',') != std::string_view::npos;
    point_seen |= line.substr(0, at).find('.') != std::string_view::npos;
    times.push_back(time);
    for (std::size_t j = 0; j < items; ++j) {
      // An empty cell leaves the position on the next separator, where the next item expects it.
      // In "0;;5" the first item is skipped at 2 and the second reads 5 at 3.
      if (at >= line.size() || line[at] != f.separator) return where + ": fewer cells than items";
      const std::size_t end = NumberEnd(line, ++at);
      if (end == at) continue;  // outside this item's window
      const std::optional<double> v = Number(Plain(line.substr(at, end - at)));
      if (!v) return where + ": a cell is no number";
      // Just the first and last rows are kept beside the values, so a value's row follows from its
      // place. Samples in rows 4, 5 and 7 are refused at row 7, since the last is 5 and not 6.
      if (first[j] >= 0 && last[j] != static_cast<std::int64_t>(row) - 1)
        return where + ": the samples of " + labels[j] + " have a gap";
      if (first[j] < 0) first[j] = static_cast<std::int64_t>(row);
      last[j] = static_cast<std::int64_t>(row);
      values[j].push_back(static_cast<float>(*v));
      at = end;
    }
    if (at != line.size()) return where + ": more cells than items";
  }
  if (times.empty()) return "holds no samples";
  if (comma_seen && point_seen) return "mixes decimal points and commas";
  f.decimal_point = !comma_seen;

  std::optional<double> stated;
  static const std::regex rate_text(R"(Sampling frequency (\d+) Hz)");
  if (std::smatch m; std::regex_search(f.first_line, m, rate_text)) stated = std::stod(m[1]);
  const auto rate = RateOf(times, stated);
  if (!rate) return "has a time column that follows no single sampling frequency";
  f.scope_rate = rate->first;
  const std::int64_t p0 = rate->second;

  state::Retrieval& r = f.retrieval;
  std::int64_t offset = 0;
  for (std::size_t j = 0; j < items; ++j) {
    // Such a column has no window, so it is left out and takes no place in the sample array.
    if (first[j] < 0) continue;  // an item of which nothing was received
    state::PlotItem item;
    item.label = labels[j];
    item.value = std::max(scope::ChannelOf(labels[j]) - 1, 0);
    // Rows become sample indices by adding the first row's index: with p0 = -2, rows 1 to 4 give
    // the window -1 to 2.
    item.window = {static_cast<std::int32_t>(p0 + first[j]), static_cast<std::int32_t>(p0 + last[j])};
    // The offset is where the item's samples begin in the joined array, so it must be taken before
    // adding this item's count. Items of 4 and 3 samples start at 0 and 4.
    item.offset = offset;
    item.received = item.window.count();
    offset += item.received;
    r.psamples.insert(r.psamples.end(), values[j].begin(), values[j].end());
    r.items.push_back(std::move(item));
  }
  if (r.items.empty()) return "holds no samples";
  *out = std::move(f);
  return {};
}

}  // namespace cli
