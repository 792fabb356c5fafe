/*
 * Reads a log and its numbered continuation files into columns, and finds the notebook beside it.
 * ReadLog gets the file list from LogFileSet, takes names, separator and date layout from the
 * first header, and then hands the lines to Parser, which depends on that layout being set before
 * its first row. Files are read in large blocks; a line that crosses a block boundary is put
 * together in a carry string, while the others are parsed in place. Failures return a status with
 * the reason in the caller's string, and rows read before a failure or cancel stay in the output.
 */
#include "analysis/log_reader.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string_view>

namespace analysis {
namespace {

namespace fs = std::filesystem;

// 4 MiB, the most one fread takes; it also sets how often progress is reported.
constexpr std::size_t kBlock = 4u << 20;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

/// The first line of a file, without its line feed (and a carriage return before it).
bool FirstLine(const std::string& path, std::string* line) {
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) return false;
  line->clear();
  int c;
  while ((c = std::fgetc(f.get())) != EOF && c != '\n') {
    line->push_back(static_cast<char>(c));
    // Stops after 1 MiB, so a large file without line feeds is not pulled into memory just to
    // compare headers.
    if (line->size() > (1u << 20)) break;
  }
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

/// "NAME" and N of "dir/NAME_N.txt"; false when the name has no "_N.txt" ending.
bool SplitNumbered(const std::string& path, std::string* base, long* number) {
  const fs::path p(path);
  const std::string ext = p.extension().string();
  if (ext != ".txt" && ext != ".TXT") return false;
  const std::string stem = p.stem().string();
  // The last underscore counts, so the base may hold others: "a_b_3.txt" gives "a_b" and 3.
  const std::size_t us = stem.rfind('_');
  if (us == std::string::npos || us + 1 == stem.size()) return false;
  long n = 0;
  const auto [end, ec] = std::from_chars(stem.data() + us + 1, stem.data() + stem.size(), n);
  // The digits must reach the end of the stem; "run_3a.txt" is not a numbered file.
  if (ec != std::errc() || end != stem.data() + stem.size()) return false;
  *base = (p.parent_path() / stem.substr(0, us)).string();
  *number = n;
  return true;
}

// Tells a header from a data row: a name must begin with an ASCII letter or a byte from 0x80 up,
// as in UTF-8 text, so a field starting with a digit is refused. Control characters are refused
// anywhere in it.
bool IsNameField(std::string_view f) {
  if (f.empty()) return false;
  const unsigned char c0 = static_cast<unsigned char>(f[0]);
  if (!((c0 >= 'A' && c0 <= 'Z') || (c0 >= 'a' && c0 <= 'z') || c0 >= 0x80)) return false;
  for (char ch : f) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

// Keeps empty fields, so a separator at the end of the line yields an empty last field, which
// IsNameField then refuses.
std::vector<std::string_view> Split(std::string_view line, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = line.find(sep, start);
    out.push_back(line.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return out;
}

/// The separator a header line uses: the byte after "Date", else the likeliest one.
char SeparatorOf(std::string_view header) {
  if (header.size() > 4 && header.substr(0, 4) == "Date") return header[4];
  for (char c : {';', '\t', '|', ' '})
    if (header.find(c) != std::string_view::npos) return c;
  return ';';
}

/// Days since 1970-01-01 of a civil date.
std::int64_t DaysFromCivil(int y, int m, int d) {
  // Counts years from March, which puts the leap day at the end of a year; January and February
  // belong to the year before. 1970-01-01 becomes year 1969, era 4, yoe 369, doy 306 and doe
  // 135080, and 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}

// Succeeds if the whole text is one integer that fits; trailing characters or an overflow fail.
bool Number(std::string_view t, int* v) {
  if (t.empty()) return false;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), *v);
  return ec == std::errc() && end == t.data() + t.size();
}

/// "dd-mm-yyyy" and "hh:mm:ss" as seconds.
bool ClockOf(std::string_view date, std::string_view time, double* seconds) {
  int d, mo, y, h, mi, s;
  // Lengths are checked first, so the fixed positions indexed here and cut out below exist.
  if (date.size() != 10 || date[2] != '-' || date[5] != '-' || time.size() != 8 ||
      time[2] != ':' || time[5] != ':')
    return false;
  if (!Number(date.substr(0, 2), &d) || !Number(date.substr(3, 2), &mo) ||
      !Number(date.substr(6, 4), &y) || !Number(time.substr(0, 2), &h) ||
      !Number(time.substr(3, 2), &mi) || !Number(time.substr(6, 2), &s))
    return false;
  // Second 60 is let through, as a leap second is written that way.
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return false;
  *seconds = static_cast<double>(DaysFromCivil(y, mo, d)) * 86400.0 + h * 3600.0 + mi * 60.0 + s;
  return true;
}

/// A value as the log writes it ("%.6e" with "," for "."), or with a ".".
bool ValueOf(std::string_view t, float* v) {
  // std::from_chars reads "." whatever the locale, so the comma is exchanged in a copy and the
  // line stays untouched for error messages. "1,500000e+01" is read as 15. Text of 64 characters
  // or more is refused.
  char buf[64];
  if (t.empty() || t.size() >= sizeof buf) return false;
  for (std::size_t k = 0; k < t.size(); ++k) buf[k] = t[k] == ',' ? '.' : t[k];
  double d = 0;
  // std::from_chars does not accept a leading plus sign.
  const char* begin = buf[0] == '+' ? buf + 1 : buf;
  const auto [end, ec] = std::from_chars(begin, buf + t.size(), d);
  if (ec != std::errc() || end != buf + t.size()) return false;
  *v = static_cast<float>(d);
  return true;
}

// Turns data lines into rows of a LogData it does not own; both pointers must outlive it. The two
// vectors are members so that their memory is reused from row to row. fields_ holds views into the
// current line and is meaningless once Row returns.
class Parser {
 public:
  Parser(LogData* out, std::string* why, std::uint64_t total_bytes)
      : out_(out), why_(why), total_bytes_(total_bytes) {}

  /// One data line of `file` (line number `number`); false with the reason.
  bool Row(std::string_view line, const std::string& file, std::uint64_t number) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A blank line is accepted and adds no row, though the caller still counts it for line
    // numbers.
    if (line.empty()) return true;
    const std::size_t want = out_->names.size() + (out_->date_time ? 2 : 0);
    fields_.clear();
    std::size_t start = 0;
    for (;;) {
      const std::size_t at = line.find(out_->separator, start);
      fields_.push_back(line.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
      // One field more than wanted proves the row too long, so the rest is not split.
      if (at == std::string_view::npos || fields_.size() > want) break;
      start = at + 1;
    }
    if (fields_.size() != want)
      return Fail(file, number, "holds " + std::to_string(fields_.size()) + " columns where the header names " +
                                    std::to_string(want));
    std::size_t first = 0;
    // Stays NaN in a log without date and time columns, so times still has one entry per row.
    double t = std::numeric_limits<double>::quiet_NaN();
    if (out_->date_time) {
      if (!ClockOf(fields_[0], fields_[1], &t))
        return Fail(file, number, "has no date and time of the form dd-mm-yyyy and hh:mm:ss");
      first = 2;
    }
    // Values are gathered here first; a bad field part way through then leaves the columns at
    // equal length.
    values_.resize(out_->names.size());
    for (std::size_t c = 0; c < out_->names.size(); ++c)
      if (!ValueOf(fields_[first + c], &values_[c]))
        return Fail(file, number, "holds '" + std::string(fields_[first + c]) + "' where a value of " +
                                      out_->names[c] + " belongs");
    // A large file's columns are sized once, from the length of its first row.
    if (out_->times.empty() && total_bytes_ > 0) {
      // Adds a tenth and 16 rows for shorter lines later on: 1,000,000 bytes with a first row of
      // 99 characters give 10000 * 11 / 10 + 16 = 11016 rows. The bytes are those of the whole
      // file set, so continuation files are covered too.
      const std::size_t rows = static_cast<std::size_t>(total_bytes_ / (line.size() + 1) * 11 / 10 + 16);
      out_->times.reserve(rows);
      for (std::vector<float>& c : out_->columns) c.reserve(rows);
    }
    // Only a whole row joins the columns.
    for (std::size_t c = 0; c < values_.size(); ++c) out_->columns[c].push_back(values_[c]);
    out_->times.push_back(t);
    return true;
  }

 private:
  bool Fail(const std::string& file, std::uint64_t number, const std::string& what) {
    *why_ = file + " is no log file the program wrote: line " + std::to_string(number) + " " + what;
    return false;
  }
  LogData* out_;
  std::string* why_;
  std::vector<std::string_view> fields_;
  std::vector<float> values_;
  std::uint64_t total_bytes_;
};

}  // namespace

// For "Iharm2-5" the digits run from k = 5 to d = 6, and the text after the dash is the order. A
// name without digits is all stem, with channel 0. Text after the dash that is not wholly a number
// leaves the order at -1.
ColumnName SplitColumnName(const std::string& name) {
  ColumnName c;
  std::size_t k = 0;
  while (k < name.size() && !IsDigit(name[k])) ++k;
  c.stem = name.substr(0, k);
  std::size_t d = k;
  while (d < name.size() && IsDigit(name[d])) ++d;
  if (d > k) c.channel = std::atoi(name.substr(k, d - k).c_str());
  if (d < name.size() && name[d] == '-' && d + 1 < name.size()) {
    int o = 0;
    if (Number(std::string_view(name).substr(d + 1), &o)) c.order = o;
  }
  return c;
}

// Searches in column order, so the first of two equal names wins.
int LogData::Find(const std::string& name) const {
  for (std::size_t k = 0; k < names.size(); ++k)
    if (names[k] == name) return static_cast<int>(k);
  return -1;
}

std::vector<std::string> LogFileSet(const std::string& first) {
  std::vector<std::string> files{first};
  std::string base;
  long n = 0;
  std::string header;
  // The given file is listed even if it cannot be read; ReadLog then reports that when it opens
  // it.
  if (!SplitNumbered(first, &base, &n) || !FirstLine(first, &header)) return files;
  // Ends at the first missing number, so files beyond a gap are not joined. Numbers are written
  // without leading zeros: "NAME_007.txt" is followed by "NAME_8.txt".
  for (long k = n + 1;; ++k) {
    const std::string next = base + "_" + std::to_string(k) + ".txt";
    std::error_code ec;
    std::string line;
    if (!fs::is_regular_file(next, ec) || !FirstLine(next, &line) || line != header) break;
    files.push_back(next);
  }
  return files;
}

int ReadLog(const std::string& first, LogData* out, std::string* why, const ReadProgress& progress) {
  *out = LogData{};
  out->files = LogFileSet(first);
  std::uint64_t total = 0;
  for (const std::string& f : out->files) {
    std::error_code ec;
    const auto size = fs::file_size(f, ec);
    // A size that cannot be read counts as nothing; the total serves progress and the reserve, not
    // the reading itself.
    if (!ec) total += size;
  }
  Parser parser(out, why, total);
  std::string block(kBlock, '\0');
  std::string carry;
  std::uint64_t done = 0;
  for (std::size_t file_index = 0; file_index < out->files.size(); ++file_index) {
    const std::string& path = out->files[file_index];
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) {
      *why = path + " cannot be opened: " + std::strerror(errno);
      return kReadFailed;
    }
    // Keeps the unfinished end of one file from running into the next file's header.
    carry.clear();
    std::uint64_t line_number = 0;
    bool header_done = false;
    bool cut = false;
    // Handles one complete line: the first of a file as header, later ones as rows. The count goes
    // up before either, so messages number lines from 1.
    auto take = [&](std::string_view line) -> bool {
      ++line_number;
      if (header_done) return parser.Row(line, path, line_number);
      header_done = true;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (file_index > 0) return true;  // the same header, checked when the set was made
      out->header = std::string(line);
      out->separator = SeparatorOf(line);
      std::vector<std::string_view> fields = Split(line, out->separator);
      // Both names are needed; otherwise "Date" is treated as an ordinary value column.
      out->date_time = fields.size() >= 2 && fields[0] == "Date" && fields[1] == "Time";
      for (std::size_t k = out->date_time ? 2 : 0; k < fields.size(); ++k) {
        if (!IsNameField(fields[k])) {
          *why = path + " is no log file the program wrote: its first line is no header line of value names";
          return false;
        }
        out->names.emplace_back(fields[k]);
      }
      if (out->names.empty()) {
        *why = path + " is no log file the program wrote: its header names no values";
        return false;
      }
      // Row indexes the columns by name position, so they must exist before the first data line.
      out->columns.assign(out->names.size(), {});
      return true;
    };
    for (;;) {
      const std::size_t got = std::fread(block.data(), 1, block.size(), f.get());
      // Zero bytes mean either the end or an error, and ferror tells them apart.
      if (got == 0) {
        if (std::ferror(f.get())) {
          *why = path + " cannot be read: " + std::strerror(errno);
          return kReadFailed;
        }
        break;
      }
      done += got;
      std::string_view data(block.data(), got);
      // Text logs hold no zero byte; the test comes before lines of this block are parsed.
      if (data.find('\0') != std::string_view::npos) {
        *why = path + " is no log file the program wrote: it holds binary data";
        return kReadFailed;
      }
      std::size_t start = 0;
      for (;;) {
        const std::size_t nl = data.find('\n', start);
        if (nl == std::string_view::npos) break;
        std::string_view line = data.substr(start, nl - start);
        // Joins the part kept from earlier blocks: "12,5;3" and "0,1" become "12,5;30,1". The line
        // is then a view into carry, so carry may be cleared only after take has returned.
        if (!carry.empty()) {
          carry.append(line);
          line = carry;
        }
        if (!take(line)) return kReadFailed;
        carry.clear();
        start = nl + 1;
      }
      // Keeps what follows the last line feed. A line longer than a block grows here over several
      // rounds.
      carry.append(data.substr(start));
      if (progress && !progress(done, total)) return kReadCancelled;
    }
    if (!carry.empty()) {
      // A last line without its line feed: kept when whole, else left out and said so.
      if (!header_done) {
        // A file that is just a header without a line feed is still accepted.
        if (!take(carry)) return kReadFailed;
      } else if (!parser.Row(carry, path, line_number + 1)) {
        cut = true;
      }
    }
    if (!header_done) {
      *why = path + " is empty, no log file";
      return kReadFailed;
    }
    if (cut) {
      // Row left its reason here, but the reading goes on, so a successful return must not carry
      // an error text.
      why->clear();
      out->notes.push_back("The last line of " + path + " is cut off and was left out.");
    }
  }
  out->bytes = done;
  return kReadOk;
}

std::string NotebookPathOf(const std::string& log_file) {
  std::string base;
  long n = 0;
  // Continuation files share one notebook: "run_3.txt" leads to "run_not.txt". A name without a
  // number uses its whole stem, so "run.txt" leads there too.
  const std::string stem = SplitNumbered(log_file, &base, &n)
                               ? base
                               : (fs::path(log_file).parent_path() / fs::path(log_file).stem()).string();
  const std::string note = stem + "_not.txt";
  std::error_code ec;
  return fs::is_regular_file(note, ec) ? note : std::string();
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  File f(std::fopen(path.c_str(), "rb"));
  // A file that cannot be opened gives the same empty list as an empty file.
  if (!f) return lines;
  std::string line;
  int c;
  while ((c = std::fgetc(f.get())) != EOF) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(static_cast<char>(c));
    }
  }
  // Keeps a last line that has no line feed; after a final line feed nothing is left, so no blank
  // line is added.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace analysis
