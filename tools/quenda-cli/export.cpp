/*
 * Turns the text of a log, samples or spectrum file into a table of strings, writes such a table
 * as CSV or TSV, and finds the files that continue a run. ReadProgramFile settles three things
 * from the first one or two lines: the column names, the separator, and whether rows start with a
 * date and time. It then puts each remaining line through SplitRow with those settings. Numbers
 * are recognised by their fixed shape and not by searching for separators, so a comma can be both
 * decimal mark and separator. RunFiles uses the same reader to compare row counts and columns
 * between files.
 */
#include "tools/quenda-cli/export.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "config/catalogue.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSamplesTime = "Time, s";
constexpr std::string_view kSpectrumHead = "Frequency / Hz";

// Also false when `s` ends before `at + n`, so callers may probe near the end of a line without a
// length check of their own.
bool Digits(std::string_view s, std::size_t at, std::size_t n) {
  if (at + n > s.size()) return false;
  for (std::size_t k = at; k < at + n; ++k)
    if (!std::isdigit(static_cast<unsigned char>(s[k]))) return false;
  return true;
}

// Checks the shape dd-mm-yyyy and not the calendar, so 99-99-2027 passes. The size test comes
// before the reads of s[at + 2] and s[at + 5] and keeps them inside the text.
bool IsDate(std::string_view s, std::size_t at) {
  return Digits(s, at, 2) && s.size() > at + 5 && s[at + 2] == '-' && Digits(s, at + 3, 2) &&
         s[at + 5] == '-' && Digits(s, at + 6, 4);
}

bool IsTime(std::string_view s, std::size_t at) {
  return Digits(s, at, 2) && s.size() > at + 5 && s[at + 2] == ':' && Digits(s, at + 3, 2) &&
         s[at + 5] == ':' && Digits(s, at + 6, 2);
}

/// The length of a number as the program writes it at `at` ("-1,234500e+03",
/// "50.000000", "nan", "-inf"), or 0. Its mark is followed by exactly six digits, so
/// a "," after them is the separator.
std::size_t NumberAt(std::string_view s, std::size_t at) {
  // `at` may equal s.size(), where the result is 0, but must not exceed it, because substr throws
  // beyond the end.
  std::size_t i = at;
  if (i < s.size() && s[i] == '-') ++i;
  for (std::string_view word : {"nan", "inf"})
    if (s.substr(i, 3) == word) return i + 3 - at;
  const std::size_t whole = i;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
  // The six digits are what tells the two commas apart: in "1,500000,2,000000" the first number is
  // the 8 characters "1,500000", and the comma after it separates. A plain integer such as "12"
  // gives 0.
  if (i == whole || i >= s.size() || (s[i] != '.' && s[i] != ',') || !Digits(s, i + 1, 6)) return 0;
  i += 7;
  // An exponent needs a sign and at least two digits, and further digits are taken too. Otherwise
  // the "e" is left out of the length, and SplitRow rejects the line because it finds no separator
  // there.
  if (i < s.size() && s[i] == 'e' && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-') &&
      Digits(s, i + 2, 2)) {
    i += 4;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
  }
  return i - at;
}

// Expects the text of one number as NumberAt measured it, so the comma it replaces is the decimal
// mark.
std::string Number(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), ',', '.');
  return out;
}

/// Splits the data line `s` (with date and time first when `stamped`) into `*fields`;
/// an empty field is one the program left empty. False when it is no such line.
bool SplitRow(std::string_view s, char sep, bool stamped, std::vector<std::string>* fields) {
  fields->clear();
  std::size_t at = 0;
  if (stamped) {
    // The length is tested before s[10] is read. A stamp takes 19 characters: the date at 0 to 9,
    // the separator at 10 and the time at 11 to 18.
    if (!IsDate(s, 0) || s.size() < 20 || s[10] != sep || !IsTime(s, 11)) return false;
    // Date and time become one field: 04-01-2027 and 23:27:28 give 2027-01-04T23:27:28. The header
    // branch of ReadProgramFile likewise makes one column of the two, which keeps the counts
    // equal.
    fields->push_back(std::string(s.substr(6, 4)) + "-" + std::string(s.substr(3, 2)) + "-" +
                      std::string(s.substr(0, 2)) + "T" + std::string(s.substr(11, 8)));
    if (s.size() == 19) return true;
    if (s[19] != sep) return false;
    at = 20;
  }
  for (;;) {
    // A separator right here means an empty field, with n = 0. A separator at the end of the line
    // adds a last empty field: "1.000000;;2.000000;" gives four fields, the second and fourth
    // empty.
    const std::size_t n = at < s.size() && s[at] == sep ? 0 : NumberAt(s, at);
    // No number, no separator and text still left: this is a message or a header, not data.
    if (n == 0 && !(at < s.size() && s[at] == sep) && at < s.size()) return false;
    fields->push_back(Number(s.substr(at, n)));
    at += n;
    if (at >= s.size()) return true;
    if (s[at] != sep) return false;
    ++at;
  }
}

/// The separator a data line shows: after its date, or after its first number.
char SeparatorOf(std::string_view row) {
  // The ';' is a fallback for a line that shows no separator, such as a lone number. For a line of
  // text the choice doesn't matter, as SplitRow fails on the text itself.
  if (IsDate(row, 0) && row.size() > 10) return row[10];
  const std::size_t n = NumberAt(row, 0);
  return n > 0 && n < row.size() ? row[n] : ';';
}

// Keeps empty names, so n separators give n + 1 names, the same count SplitRow gives for a row
// with n separators.
std::vector<std::string> SplitNames(std::string_view s, char sep) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t cut = s.find(sep, at);
    out.emplace_back(s.substr(at, cut == std::string_view::npos ? cut : cut - at));
    if (cut == std::string_view::npos) return out;
    at = cut + 1;
  }
}

/// Windows-1252 units (the degree sign) in UTF-8.
std::string Utf8(std::string_view text) {
  std::string out;
  for (const unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // A byte from 0x80 up becomes the two-byte form of the code point with the same value: 0xB0
      // gives 0xC2 0xB0, the degree sign.
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

/// A logged value's name with the unit its catalogue entry gives ("Utrms1 [V]").
std::string WithUnit(const std::string& name) {
  // Built once, on the first call. The modes run downwards and a later assignment overwrites an
  // earlier one, so where a stem occurs in several tables the unit from kModeNormal wins.
  static const std::map<std::string, std::string> units = [] {
    std::map<std::string, std::string> m;
    for (int mode = config::kModeH100; mode >= config::kModeNormal; --mode)
      for (const state::SignalEntry& e : config::CatalogueTable(mode))
        m[config::SplitLabel(e.label).stem] = e.unit;
    return m;
  }();
  const config::LabelParts parts = config::SplitLabel(name);
  // A name that is not in the map, or whose unit is empty, is returned unchanged.
  const auto it = units.find(parts.found ? parts.stem : name);
  return it == units.end() || it->second.empty() ? name : name + " [" + Utf8(it->second) + "]";
}

/// A sampled signal's label with its unit: u volts, i amperes, p watts.
std::string SampleUnit(const std::string& label) {
  // The first letter decides, in either case: "U1" becomes "U1 [V]" and "i2" becomes "i2 [A]".
  // Other labels, and an empty one, stay as they are.
  const char kind = label.empty() ? 0 : static_cast<char>(std::tolower(static_cast<unsigned char>(label[0])));
  const char* unit = kind == 'u' ? "V" : kind == 'i' ? "A" : kind == 'p' ? "W" : nullptr;
  return unit ? label + " [" + unit + "]" : label;
}

// The views point into `text`, which must outlive them. A final line end adds no empty line:
// "a\r\nb\n" gives "a" and "b", and empty text gives no lines.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    at = end + 1;
  }
  return out;
}

/// Quoted when RFC 4180 asks for it.
std::string CsvField(const std::string& f) {
  if (f.find_first_of(",\"\r\n") == std::string::npos) return f;
  std::string out = "\"";
  // A quote inside the field is doubled, so a"b is written as "a""b".
  for (const char c : f) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace

// Replaces character by character, so the length stays the same and a CR LF pair becomes two
// spaces.
std::string TsvField(std::string f) {
  for (char& c : f)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return f;
}

// `*t` is reset first and may be partly filled when an error is returned, so use it only after an
// empty result. It holds copies, so `text` need not outlive the call.
std::string ReadProgramFile(std::string_view text, Table* t) {
  *t = Table{};
  const std::vector<std::string_view> lines = Lines(text);
  if (lines.empty()) return "the file is empty";
  std::size_t first_row = 0;
  bool stamped = false;
  char sep = 0;
  // The character right after the fixed heading is the separator. The heading is matched as a
  // whole, and a line that ends with it shows no separator and is not accepted here.
  if (lines[0].substr(0, kSpectrumHead.size()) == kSpectrumHead && lines[0].size() > kSpectrumHead.size()) {
    sep = lines[0][kSpectrumHead.size()];
    t->columns = {"frequency [Hz]", "amplitude", "phase [deg]"};
    first_row = 1;
  } else if (lines[0].substr(0, 4) == "Date" && lines[0].size() > 4) {
    sep = lines[0][4];
    stamped = true;
    const std::vector<std::string> names = SplitNames(lines[0], sep);
    if (names.size() < 2 || names[1] != "Time") return "line 1 is no header line";
    t->columns.push_back("time");
    // Names 0 and 1 are "Date" and "Time", already covered by the single "time" column.
    for (std::size_t k = 2; k < names.size(); ++k) t->columns.push_back(WithUnit(names[k]));
    first_row = 1;
  } else {
    std::vector<std::string> probe;
    const char row_sep = SeparatorOf(lines[0]);
    // first_row stays 0 here, because the line probed is itself data and must be read again as a
    // row.
    if (SplitRow(lines[0], row_sep, IsDate(lines[0], 0), &probe)) {
      // A log file without a header line: its columns are counted.
      sep = row_sep;
      stamped = IsDate(lines[0], 0);
      if (stamped) t->columns.push_back("time");
      // `stamped` counts as 0 or 1. With a stamp, field 0 is the time and numbering starts at
      // field 1; without one, field 0 becomes value1. Three numbers are named value1 to value3
      // either way.
      for (std::size_t k = stamped; k < probe.size(); ++k)
        t->columns.push_back("value" + std::to_string(k + !stamped));
    } else if (lines.size() > 1 && lines[1].substr(0, kSamplesTime.size()) == kSamplesTime &&
               lines[1].size() > kSamplesTime.size()) {
      // A samples file: its first line is the capture's message.
      sep = lines[1][kSamplesTime.size()];
      t->columns.push_back("time [s]");
      const std::vector<std::string> names = SplitNames(lines[1].substr(kSamplesTime.size() + 1), sep);
      for (const std::string& n : names) t->columns.push_back(SampleUnit(n));
      first_row = 2;
    } else if (lines.size() > 1) {
      sep = SeparatorOf(lines[1]);
      first_row = 1;
      if (SplitRow(lines[1], sep, false, &probe)) {
        const std::vector<std::string> names = SplitNames(lines[0], sep);
        if (names.size() == probe.size()) {
          // A log file's header without date and time.
          for (const std::string& n : names) t->columns.push_back(WithUnit(n));
        } else {
          // A samples file without its header: the message, then time and samples.
          t->columns.push_back("time [s]");
          for (std::size_t k = 1; k < probe.size(); ++k) t->columns.push_back("value" + std::to_string(k));
        }
      }
    }
    if (t->columns.empty()) return "line 1 is neither a header nor a data line the program writes";
  }
  std::vector<std::string> fields;
  for (std::size_t i = first_row; i < lines.size(); ++i) {
    // One blank line at the very end is tolerated.
    if (lines[i].empty() && i + 1 == lines.size()) break;
    // A row must have exactly one field per column. One bad line fails the whole file, so no row
    // is dropped silently or shifted under the wrong heading.
    if (!SplitRow(lines[i], sep, stamped, &fields) || fields.size() != t->columns.size())
      return "line " + std::to_string(i + 1) + " is no data line of this file";
    t->rows.push_back(fields);
  }
  return {};
}

// Only ',' selects CSV quoting and CR LF; another separator gets the tab-separated treatment.
std::string WriteTable(const Table& t, char sep) {
  const bool csv = sep == ',';
  const char* end = csv ? "\r\n" : "\n";
  std::string out;
  auto line = [&](const std::vector<std::string>& fields) {
    for (std::size_t k = 0; k < fields.size(); ++k) {
      if (k) out += sep;
      out += csv ? CsvField(fields[k]) : TsvField(fields[k]);
    }
    out += end;
  };
  line(t.columns);
  for (const auto& row : t.rows) line(row);
  return out;
}

std::vector<std::string> RunFiles(const std::string& first) {
  static const std::regex numbered(R"((.*)_(\d+)\.[tT][xX][tT])");
  std::smatch m;
  const std::string name = fs::path(first).filename().string();
  // The first group is greedy, so the last underscore counts: "a_1_2.txt" has base "a_1" and
  // number 2. A name without a number stands alone.
  if (!std::regex_match(name, m, numbered)) return {first};
  const std::string base = m[1];
  const long from = std::stol(m[2]);
  // Keyed by number so that 10 sorts after 9, which the order of the names as text would not give.
  // Files numbered at or below `first` are left out.
  std::map<long, std::string> later;
  std::error_code ec;
  const fs::path dir = fs::path(first).parent_path();
  // With `ec`, a directory that cannot be opened yields no entries instead of an exception. An
  // empty parent path means the current directory.
  for (const auto& e : fs::directory_iterator(dir.empty() ? "." : dir, ec)) {
    std::smatch n;
    const std::string other = e.path().filename().string();
    if (std::regex_match(other, n, numbered) && n[1] == base && std::stol(n[2]) > from)
      later[std::stol(n[2])] = (dir / other).string();
  }
  auto read = [](const std::string& path, Table* t) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // A file that cannot be opened leaves the text empty, which ReadProgramFile reports as an
    // error, so it ends the run too.
    return ReadProgramFile(ss.str(), t).empty();
  };
  std::vector<std::string> files = {first};
  Table head, current;
  // An unreadable first file is still returned, so the caller meets the error itself and can
  // report it.
  if (!read(first, &head)) return files;
  current = head;
  for (const auto& [number, path] : later) {
    Table next;
    // The length of the file before is tested first, so nothing is read past a short one. With
    // 1000, 1000 and 400 rows, the third file is included and a fourth is not opened.
    if (current.rows.size() != head.rows.size() || !read(path, &next) || next.columns != head.columns)
      break;
    files.push_back(path);
    current = std::move(next);
  }
  return files;
}

}  // namespace cli
