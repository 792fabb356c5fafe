#include "tools/quenda-cli/samples_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <regex>
#include <string_view>
#include <vector>

#include "config/value_text.h"
#include "scope/view.h"

namespace cli {
namespace {

constexpr std::string_view kTimeHead = "Time, s";

bool Digit(char c) { return c >= '0' && c <= '9'; }

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

/// The whole file in one buffer; "" when read, else why not.
std::string ReadWhole(const std::string& path, std::string* bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::string("cannot be read: ") + std::strerror(errno);
  struct stat st {};
  std::string why;
  if (::fstat(fd, &st) != 0) {
    why = std::string("cannot be read: ") + std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    why = "is not a regular file";
  } else {
    bytes->resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < bytes->size()) {
      const ssize_t n = ::read(fd, bytes->data() + got, bytes->size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        why = std::string("cannot be read: ") + std::strerror(errno);
        break;
      }
      if (n == 0) break;  // shorter than it was a moment ago
      got += static_cast<std::size_t>(n);
    }
    bytes->resize(got);
  }
  ::close(fd);
  return why;
}

/// A number as the program writes it ("%.6e", either decimal mark, or any plainer
/// decimal form) at the start of `text`; its length, 0 when `text` starts with none.
/// Infinite and undefined values are no numbers: the program never writes them.
std::size_t NumberEnd(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  const std::size_t digits = i;
  while (i < text.size() && Digit(text[i])) ++i;
  if (i == digits) return 0;
  if (i + 1 < text.size() && (text[i] == '.' || text[i] == ',') && Digit(text[i + 1])) {
    ++i;
    while (i < text.size() && Digit(text[i])) ++i;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && Digit(text[j])) {
      while (j < text.size() && Digit(text[j])) ++j;
      i = j;
    }
  }
  return i;
}

/// The value of a token NumberEnd accepted. Seven significant digits and an exponent
/// within the powers of ten a double holds exactly (the program's own form) take one
/// correctly rounded multiplication or division, as exact as a full conversion; anything
/// else is converted in full.
double Value(std::string_view token) {
  std::size_t i = 0;
  const bool negative = token[0] == '-';
  if (token[0] == '-' || token[0] == '+') ++i;
  std::uint64_t mantissa = 0;
  int significant = 0, scale = 0;
  for (; i < token.size() && Digit(token[i]); ++i, ++significant) mantissa = mantissa * 10 + (token[i] - '0');
  if (i < token.size() && (token[i] == '.' || token[i] == ',')) {
    for (++i; i < token.size() && Digit(token[i]); ++i, ++significant, --scale)
      mantissa = mantissa * 10 + (token[i] - '0');
  }
  int exponent = 0;
  if (i < token.size()) {  // 'e' and its digits
    ++i;
    const bool down = token[i] == '-';
    if (token[i] == '-' || token[i] == '+') ++i;
    for (; i < token.size() && exponent < 10000; ++i) exponent = exponent * 10 + (token[i] - '0');
    if (down) exponent = -exponent;
  }
  const int power = exponent + scale;
  if (significant <= 15 && power >= -22 && power <= 22) {
    const double m = static_cast<double>(mantissa);
    const double v = power >= 0 ? m * kPow10[power] : m / kPow10[-power];
    return negative ? -v : v;
  }
  std::string plain(token);
  std::replace(plain.begin(), plain.end(), ',', '.');
  double v = 0;
  const char* b = plain.data() + (plain[0] == '+' ? 1 : 0);
  if (std::from_chars(b, plain.data() + plain.size(), v).ec == std::errc::result_out_of_range)
    v = power > 0 ? HUGE_VAL : 0.0;  // the caller refuses what no float holds
  return negative ? -std::fabs(v) : std::fabs(v);
}

/// `text` as the program writes it ("%.6e", decimal point), equal to `token` but for
/// the decimal mark.
bool SameText(const char* text, int length, std::string_view token) {
  if (static_cast<std::size_t>(length) != token.size()) return false;
  for (int k = 0; k < length; ++k) {
    const char t = token[static_cast<std::size_t>(k)];
    if (text[k] != (t == ',' ? '.' : t)) return false;
  }
  return true;
}

/// Whether the time column's token `token` (value `t`) is how the program writes `x`.
/// A value within 0.49 of the token's last digit step from it can be written no other
/// way, and one beyond 0.51 not so; between, the text decides.
bool WrittenAs(double x, double t, std::string_view token) {
  const std::size_t e = token.find_first_of("eE");
  if (e != std::string_view::npos && x != 0.0 && t != 0.0) {
    int exponent = 0;
    std::from_chars(token.data() + e + 1 + (token[e + 1] == '+' ? 1 : 0), token.data() + token.size(), exponent);
    const int p = exponent - 6;
    const double step = p >= 0 ? (p <= 22 ? kPow10[p] : std::pow(10.0, p)) : (p >= -22 ? 1.0 / kPow10[-p] : std::pow(10.0, p));
    const double off = std::fabs(x - t);
    // Only where x has the token's decade; at its edges the step changes.
    const double magnitude = std::fabs(x);
    if (magnitude >= 10 * step * 1e5 && magnitude < 10 * step * 1e6) {
      if (off <= 0.49 * step) return true;
      if (off >= 0.51 * step) return false;
    }
  }
  char text[config::kValueTextSize];
  return SameText(text, config::FormatValue(x, text), token);
}

/// The float rate r for which row k's time is written as p0 + k over r, with the index
/// p0 of the first row; nullopt when none fits every row.
std::optional<std::pair<float, std::int64_t>> RateOf(const std::vector<std::string_view>& tokens,
                                                     const std::vector<double>& times,
                                                     std::optional<double> stated) {
  const std::size_t n = times.size();
  const double t0 = times.front(), t1 = times.back();
  std::vector<float> candidates;
  if (n >= 2 && t1 > t0) {
    // The estimate is good to a few parts in ten million; the rate written is a float
    // within a few of its steps.
    const float estimate = static_cast<float>((n - 1) / (t1 - t0));
    float up = estimate, down = estimate;
    candidates.push_back(estimate);
    for (int k = 0; k < 64; ++k) {
      candidates.push_back(up = std::nextafter(up, INFINITY));
      candidates.push_back(down = std::nextafter(down, 0.0f));
    }
  } else if (stated && *stated > 0) {
    candidates.push_back(static_cast<float>(*stated));
  }
  auto fits = [&](float r, std::int64_t p0, std::size_t k) {
    return WrittenAs(static_cast<double>(p0 + static_cast<std::int64_t>(k)) / r, times[k], tokens[k]);
  };
  for (float r : candidates) {
    const auto p0 = static_cast<std::int64_t>(std::llround(t0 * r));
    if (!fits(r, p0, 0) || !fits(r, p0, n - 1) || !fits(r, p0, n / 2)) continue;
    bool all = true;
    for (std::size_t k = 0; all && k < n; ++k) all = fits(r, p0, k);
    if (all) return std::pair{r, p0};
  }
  return std::nullopt;
}

}  // namespace

std::string ReadSamplesFile(const std::string& path, SamplesFile* out) {
  std::string bytes;
  if (std::string why = ReadWhole(path, &bytes); !why.empty()) return why;
  const std::string_view all(bytes);
  std::size_t at = 0;
  std::size_t number = 0;  // of the line `next` gives
  // The next line without its end ('\n', or "\r\n"); false at the end of the file. A
  // last line without its end is cut off.
  bool cut = false;
  auto next = [&](std::string_view* line) {
    if (at >= all.size()) return false;
    const std::size_t end = all.find('\n', at);
    cut = end == std::string_view::npos;
    const std::size_t stop = cut ? all.size() : end;
    *line = all.substr(at, stop - at);
    if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
    at = cut ? all.size() : end + 1;
    ++number;
    return true;
  };
  SamplesFile f;
  std::string_view first, head;
  if (!next(&first) || !next(&head)) return "holds no samples";
  f.first_line = std::string(first);
  if (head.rfind(kTimeHead, 0) != 0 || head.size() <= kTimeHead.size())
    return "has no header line naming its items (\"Time, s\" and the item labels)";
  f.separator = head[kTimeHead.size()];
  std::vector<std::string> labels;
  {
    std::string_view rest = head.substr(kTimeHead.size() + 1);
    for (;;) {
      const std::size_t stop = rest.find(f.separator);
      const std::string label(rest.substr(0, stop));
      if (std::find(labels.begin(), labels.end(), label) != labels.end())
        return "line 2: the header line names the item " + label + " twice";
      labels.push_back(label);
      if (stop == std::string_view::npos) break;
      rest.remove_prefix(stop + 1);
    }
  }
  const std::size_t items = labels.size();
  std::vector<std::string_view> time_tokens;
  std::vector<double> times;
  // Per item: its first and last row and its values, which must not leave a gap.
  std::vector<std::int64_t> first_row(items, -1), last_row(items, -1);
  std::vector<std::vector<float>> values(items);
  bool comma_seen = false, point_seen = false;
  for (std::string_view line; next(&line);) {
    const std::string where = "line " + std::to_string(number);
    if (cut) return where + ": the line is cut off (the file ends inside it)";
    if (line.empty() && at == all.size()) break;
    const std::int64_t row = static_cast<std::int64_t>(times.size());
    std::size_t pos = NumberEnd(line);
    if (pos == 0) return where + ": no time";
    const std::string_view time = line.substr(0, pos);
    comma_seen |= time.find(',') != std::string_view::npos;
    point_seen |= time.find('.') != std::string_view::npos;
    time_tokens.push_back(time);
    times.push_back(Value(time));
    for (std::size_t j = 0; j < items; ++j) {
      if (pos >= line.size() || line[pos] != f.separator) return where + ": fewer cells than items";
      ++pos;
      const std::size_t length = NumberEnd(line.substr(pos));
      if (length == 0) {
        // Empty: outside this item's window. Anything else is no number.
        if (pos < line.size() && line[pos] != f.separator)
          return where + ": a cell is no number (" + labels[j] + ")";
        continue;
      }
      const double v = Value(line.substr(pos, length));
      if (!std::isfinite(static_cast<float>(v)))
        return where + ": a cell is no finite number (" + labels[j] + ")";
      if (first_row[j] >= 0 && last_row[j] != row - 1)
        return where + ": the samples of " + labels[j] + " have a gap";
      if (first_row[j] < 0) first_row[j] = row;
      last_row[j] = row;
      values[j].push_back(static_cast<float>(v));
      pos += length;
    }
    if (pos != line.size()) {
      return where + (line[pos] == f.separator ? ": more cells than items" : ": a cell is no number");
    }
  }
  if (times.empty()) return "holds no samples";
  if (comma_seen && point_seen) return "mixes decimal points and commas";
  f.decimal_point = !comma_seen;

  std::optional<double> stated;
  static const std::regex rate_text(R"(Sampling frequency (\d+) Hz)");
  if (std::smatch m; std::regex_search(f.first_line, m, rate_text)) stated = std::stod(m[1]);
  const auto rate = RateOf(time_tokens, times, stated);
  if (!rate) return "has a time column that follows no single sampling frequency";
  f.scope_rate = rate->first;
  const std::int64_t p0 = rate->second;

  state::Retrieval& r = f.retrieval;
  std::int64_t offset = 0;
  for (std::size_t j = 0; j < items; ++j) {
    if (first_row[j] < 0) continue;  // an item of which nothing was received
    state::PlotItem item;
    item.label = labels[j];
    item.value = std::max(scope::ChannelOf(labels[j]) - 1, 0);
    item.window = {static_cast<std::int32_t>(p0 + first_row[j]), static_cast<std::int32_t>(p0 + last_row[j])};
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
