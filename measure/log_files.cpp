#include "measure/log_files.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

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

int FormatValue(double v, char* out) {
  // to_chars never looks at the locale; its exponent has two digits at least, as "%e".
  auto [end, ec] = std::to_chars(out, out + kValueTextSize, v, std::chars_format::scientific, 6);
  if (ec != std::errc()) return 0;
  return static_cast<int>(end - out);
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
