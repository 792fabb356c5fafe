#include "measure/log_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cerrno>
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

namespace {

std::string NumberedName(std::string_view base, int n) {
  return std::string(base) + "_" + std::to_string(n) + ".txt";
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string ClaimLogFileName(state::State& s, std::string_view base, int wanted, int* number) {
  const int n = s.log_numbers.With([&](std::map<std::string, std::set<int>>& used) {
    std::set<int>& taken = used[std::string(base)];
    int k = std::max(wanted, 0);
    while (taken.count(k) || Exists(NumberedName(base, k))) ++k;
    taken.insert(k);
    return k;
  });
  if (number != nullptr) *number = n;
  return NumberedName(base, n);
}

std::string HeaderLine(const state::AsParam& a, const state::SignalList& list) {
  if (a.header_line != 1) return {};
  const char sep = static_cast<char>(a.separator);
  std::string line;
  if (a.date_time_cols == 1) {
    line += "Date";
    line += sep;
    line += "Time";
    line += sep;
  }
  for (const state::SignalItem& item : list.items) {
    line += config::CutAtMark(item.text);
    line += sep;
  }
  if (!line.empty()) line.pop_back();
  line += '\n';
  return line;
}

namespace {

/// `x` with every "." byte made ",", all eight bytes at once.
std::uint64_t PointsToCommas(std::uint64_t x) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
  const std::uint64_t t = x ^ (kOnes * '.');
  // 0x80 in exactly the bytes where t is zero, with no carry between bytes.
  const std::uint64_t zero = ~(((t & kLow7) + kLow7) | t | kLow7);
  return x ^ (zero >> 7) * ('.' ^ ',');
}

/// Copies `text` to `to` with every "." made ",". Texts of eight bytes or more go a
/// word at a time, the last word overlapping the one before: reads and writes stay
/// within the text, and a byte done twice comes out the same.
void CopyWithCommas(char* to, std::string_view text) {
  const char* from = text.data();
  const std::size_t n = text.size();
  if (n < 8) {
    for (std::size_t k = 0; k < n; ++k) to[k] = from[k] == '.' ? ',' : from[k];
    return;
  }
  auto word = [&](std::size_t at) {
    std::uint64_t x;
    std::memcpy(&x, from + at, 8);
    x = PointsToCommas(x);
    std::memcpy(to + at, &x, 8);
  };
  for (std::size_t at = 0; at + 8 < n; at += 8) word(at);
  word(n - 8);
}

}  // namespace

void DataLine(const state::AsParam& a, std::string_view date, std::string_view time,
              const std::string_view* values, int count, std::string* out) {
  const char sep = static_cast<char>(a.separator);
  const bool stamp = a.date_time_cols == 1;
  std::size_t size = stamp ? date.size() + time.size() + 2 : 0;
  for (int i = 0; i < count; ++i) size += values[i].size() + 1;
  std::string& line = *out;
  // Written in place: the line is as long as its parts, the last separator being the
  // place of the line feed.
  line.resize(std::max<std::size_t>(size, 1));
  char* p = line.data();
  // Every "." of the line becomes ",", the separator's own included; but with ","
  // as the separator a decimal comma would make the fields unreadable, so the values
  // keep their ".".
  const char gap = sep == '.' ? ',' : sep;
  const bool commas = sep != ',';
  auto put = [&p, gap, commas](std::string_view text) {
    if (commas) {
      CopyWithCommas(p, text);
    } else {
      std::memcpy(p, text.data(), text.size());
    }
    p += text.size();
    *p++ = gap;
  };
  if (stamp) {
    put(date);
    put(time);
  }
  for (int i = 0; i < count; ++i) put(values[i]);
  line.back() = '\n';
}

namespace {

/// A file nobody may write (no write bit at all, as a file marked read-only), or one
/// this user may not write. The first holds for root too, who may write anything.
bool ReadOnly(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    return true;
  return ::access(path.c_str(), W_OK) != 0;
}

}  // namespace

std::string CannotCreate(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  ::unlink(path.c_str());
  return {};
}

int ChooseAndCheck(ui::Ui& ui, std::string* path) {
  ui::FileRequest request;
  request.pattern = "*.txt";
  request.title = kLogChooserTitle;
  request.mode = ui::FileMode::Save;
  request.restrict_extension = true;
  // The chooser starts from the name on the logging page, which the operator may have
  // typed there (the page shows "No file" for none).
  std::string typed;
  if (const int page = ui.PanelByName("panelParam"); page > 0)
    ui.GetString(page, res::param::kFileName, &typed);
  if (!typed.empty() && typed != "No file") request.default_name = typed;
  for (;;) {
    const int chosen = ui.FileSelectPopup(request, path);
    if (chosen <= 0) return 0;
    if (const std::string refusal = state::PathTooLong(*path); !refusal.empty()) {
      ui.MessagePopup("Error", refusal);
      continue;
    }
    if (::access(path->c_str(), F_OK) != 0) {
      // Found now, not by a run that would log nothing.
      const std::string why = CannotCreate(*path);
      if (why.empty()) return 2;
      ui.MessagePopup("Error", std::string(kCannotCreateText) + *path + ": " + why +
                                   ", choose a folder you may write to");
      continue;
    }
    if (!ReadOnly(*path)) return 1;
    ui.MessagePopup("Error", "This is a read-only file. Select the another one");
  }
}

int cbSaving(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int) {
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

void ShowSavingChoice(ui::Ui& ui, state::State& s) {
  const int on = s.as_param.data_file == 1 ? 1 : 0;
  ui.SetValue(s.panels.panelParam, res::param::kSaving, on);
  ui.CallCtrlCallback(s.panels.panelParam, res::param::kSaving, ui::Event::ValueChanged, 0, 0);
}

int cbFile(ui::Ui& ui, state::State& s, int panel, int, ui::Event event, int, int) {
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
