#include "measure/log_files.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "config/signal_list.h"
#include "resources/quenda_uir.h"

namespace measure {

std::string LogBase(std::string_view file_name) {
  for (std::size_t i = 0; i + 4 <= file_name.size(); ++i) {
    if (file_name[i] != '.') continue;
    bool txt = true;
    for (std::size_t k = 1; k < 4; ++k)
      txt = txt && std::tolower(static_cast<unsigned char>(file_name[i + k])) == "txt"[k - 1];
    if (txt) return std::string(file_name.substr(0, i));
  }
  return std::string(file_name);
}

std::string ClaimLogFileName(State& s, std::string_view base, int wanted, int* number) {
  const int n = s.log_numbers.With([&](std::map<std::string, std::set<int>>& used) {
    std::set<int>& taken = used[std::string(base)];
    int k = std::max(wanted, 0);
    while (taken.count(k)) ++k;
    taken.insert(k);
    return k;
  });
  if (number != nullptr) *number = n;
  return std::string(base) + "_" + std::to_string(n) + ".txt";
}

std::string HeaderLine(const AsParam& a, const config::SignalList& list) {
  if (a.header_line != 1) return {};
  const char sep = static_cast<char>(a.separator);
  std::string line;
  if (a.date_time_cols == 1) {
    line += "Date";
    line += sep;
    line += "Time";
    line += sep;
  }
  for (const config::SignalItem& item : list.items) {
    line += config::CutAtMark(item.text);
    line += sep;
  }
  if (!line.empty()) line.pop_back();
  line += '\n';
  return line;
}

namespace {

int CopyText(const char* text, char* out) {
  const int n = static_cast<int>(std::strlen(text));
  std::memcpy(out, text, static_cast<std::size_t>(n));
  return n;
}

/// 10^p for p in [-kTenSpan, kTenSpan], each correctly rounded to long double, so a
/// scaled value carries at most two roundings.
constexpr int kTenSpan = 340;
const long double* PowersOfTen() {
  static const std::vector<long double> table = [] {
    std::vector<long double> t(2 * kTenSpan + 1);
    char text[16];
    for (int p = -kTenSpan; p <= kTenSpan; ++p) {
      std::snprintf(text, sizeof text, "1e%d", p);  // no decimal point: locale-proof
      t[static_cast<std::size_t>(p + kTenSpan)] = std::strtold(text, nullptr);
    }
    return t;
  }();
  return table.data() + kTenSpan;
}

}  // namespace

int FormatValue(double v, char* out) {
  if (std::isnan(v)) return CopyText(std::signbit(v) ? "-nan" : "nan", out);
  if (std::isinf(v)) return CopyText(v < 0 ? "-inf" : "inf", out);
  char* p = out;
  if (std::signbit(v)) *p++ = '-';
  const double m = std::fabs(v);
  std::uint32_t digits = 0;  // the seven significant digits
  int e10 = 0;
  if (m != 0.0) {
    int e2 = 0;
    std::frexp(m, &e2);
    // floor((e2 - 1) * log10 2): 10^e10 <= m, and m < 20 * 10^e10.
    e10 = ((e2 - 1) * 78913) >> 18;
    const long double* ten = PowersOfTen();
    long double scaled = static_cast<long double>(m) * ten[6 - e10];
    if (scaled >= 1e7L) scaled = static_cast<long double>(m) * ten[6 - ++e10];
    const long double whole = std::floor(scaled);
    const long double frac = scaled - whole;  // exact: both below 2^24
    // Two roundings of at most half an ulp each; a fraction this close to one half
    // cannot be told from a tie, so the exact conversion decides.
    constexpr long double kDoubt = 8e7L * std::numeric_limits<long double>::epsilon();
    if (std::fabs(frac - 0.5L) <= kDoubt) {
      auto [end, ec] = std::to_chars(p, out + kValueTextSize, m, std::chars_format::scientific, 6);
      return ec == std::errc() ? static_cast<int>(end - out) : 0;
    }
    digits = static_cast<std::uint32_t>(whole) + (frac > 0.5L ? 1 : 0);
    if (digits == 10000000) {
      digits = 1000000;
      ++e10;
    }
  }
  char d[7];
  for (int i = 6; i >= 0; --i) {
    d[i] = static_cast<char>('0' + digits % 10);
    digits /= 10;
  }
  *p++ = d[0];
  *p++ = '.';
  std::memcpy(p, d + 1, 6);
  p += 6;
  *p++ = 'e';
  *p++ = e10 < 0 ? '-' : '+';
  unsigned e = static_cast<unsigned>(e10 < 0 ? -e10 : e10);
  if (e >= 100) {
    *p++ = static_cast<char>('0' + e / 100);
    e %= 100;
  }
  *p++ = static_cast<char>('0' + e / 10);
  *p++ = static_cast<char>('0' + e % 10);
  return static_cast<int>(p - out);
}

void DataLine(const AsParam& a, std::string_view date, std::string_view time,
              const std::string_view* values, int count, std::string* out) {
  const char sep = static_cast<char>(a.separator);
  std::string& line = *out;
  line.clear();
  if (a.date_time_cols == 1) {
    line += date;
    line += sep;
    line += time;
    line += sep;
  }
  for (int i = 0; i < count; ++i) {
    line += values[i];
    line += sep;
  }
  std::replace(line.begin(), line.end(), '.', ',');
  if (!line.empty()) line.pop_back();
  line += '\n';
}

bool LogFile::Open(const std::string& path, const char* mode) {
  path_ = path;
  failed_ = false;
  reported_ = false;
  file_.reset(std::fopen(path.c_str(), mode));
  if (!file_) failed_ = true;
  return file_ != nullptr;
}

bool LogFile::OpenAfterHeader(const std::string& path, std::string* header) {
  header->clear();
  if (!Open(path, "rb")) return false;
  for (int c; (c = std::fgetc(file_.get())) != EOF;) {
    header->push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return Open(path, "ab");
}

bool LogFile::Write(std::string_view line) {
  if (!file_) {
    failed_ = true;
    return false;
  }
  const bool ok = std::fwrite(line.data(), 1, line.size(), file_.get()) == line.size() &&
                  std::fflush(file_.get()) == 0;
  if (!ok) failed_ = true;
  return ok;
}

bool LogFile::TakeFailure() {
  if (!failed_ || reported_) return false;
  reported_ = true;
  return true;
}

void ReportLogFailure(ui::Ui& ui, LogFile& file) {
  if (file.TakeFailure()) ui.MessagePopup(kLogWriteTitle, kLogWriteText + file.path());
}

int ChooseAndCheck(ui::Ui& ui, std::string* path) {
  ui::FileRequest request;
  request.pattern = "*.txt";
  request.title = kLogChooserTitle;
  request.mode = ui::FileMode::Save;
  request.restrict_extension = true;
  for (;;) {
    const int chosen = ui.FileSelectPopup(request, path);
    if (chosen <= 0) return 0;
    if (::access(path->c_str(), F_OK) != 0) return 2;
    if (::access(path->c_str(), W_OK) == 0) return 1;
    ui.MessagePopup("Error", "This is a read-only file. Select the another one");
  }
}

int cbSaving(ui::Ui& ui, State& s, int panel, int control, ui::Event event, int, int) {
  if (event != ui::Event::ValueChanged) return 0;
  int on = 0;
  ui.GetInt(panel, control, &on);
  namespace p = res::param;
  ui.SetAttrOnList(panel,
                   {p::kFileButton, p::kFileName, p::kSeparator, p::kLinesPerFile,
                    p::kDecimalPoint, p::kHeaderLine, p::kDateTimeCols},
                   ui::Attr::Dimmed, on ? 0 : 1);
  ui.SetValue(s.panels.panelHandle, res::main_panel::kSavingLed, on);
  s.as_param.data_file = on;
  return 0;
}

int cbFile(ui::Ui& ui, State& s, int panel, int, ui::Event event, int, int) {
  if (event != ui::Event::Commit) return 0;
  std::string path;
  if (ChooseAndCheck(ui, &path) != 0) {
    ui.SetValue(panel, res::param::kFileName, path);
    s.as_param.data_file = 1;
  } else {
    s.as_param.data_file = 0;
    ui.SetValue(panel, res::param::kSaving, 0);
    ui.CallCtrlCallback(panel, res::param::kSaving, ui::Event::ValueChanged, 0, 0);
  }
  return 0;
}

}  // namespace measure
