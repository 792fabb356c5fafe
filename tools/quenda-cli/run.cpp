#include "tools/quenda-cli/run.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sys/ioctl.h>
#include <unistd.h>

#include "measure/log_files.h"
#include "resources/quenda_uir.h"
#include "tools/quenda-cli/progress.h"

namespace cli {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Bounds the pause between two rounds of event processing and progress output in continuous
// operation.
constexpr auto kPoll = 200ms;

/// The start/stop page's duration limit set to `duration`, confirmed again.
int LimitDuration(Program& p, const std::string& duration) {
  namespace ss = res::start_stop;
  const state::Panels& P = p.s.panels;
  int on = 0;
  // The switch is read first because a click toggles it; clicking one that is already on would
  // turn the limit off.
  p.ui.GetInt(P.panelStartStop, ss::kDurationSwitch, &on);
  if (p.ui.UserMenu(P.menuHandle, res::menu::kConnectCreate) < 0 ||
      (on == 0 && p.ui.UserClick(P.panelStartStop, ss::kDurationSwitch) < 0) ||
      p.ui.UserSetValue(P.panelStartStop, ss::kDuration, duration) < 0 ||
      p.ui.UserClick(P.panelPar2, res::par2::kOk) < 0)
    return p.Fail("the start/stop page refused the duration " + duration);
  return p.Failed() ? kFailed : kDone;
}

/// The notebook opened (with its time stamp), `note` typed after it, and closed.
int TypeNote(Program& p, const std::string& note) {
  const int panel = p.s.panels.panelNote;
  if (p.ui.UserMenu(p.s.panels.menuHandle, res::menu::kNotebook) < 0)
    return p.Fail("the notebook did not open");
  std::vector<std::string> lines;
  p.ui.GetLines(panel, res::note::kText, 0, -1, &lines);
  // An empty notebook gets one empty line, so that back() is valid and the note has a line to go
  // on.
  if (lines.empty()) lines.emplace_back();
  lines.back() += note;
  std::string text;
  // Line ends go between the lines, not after the last: two lines "a" and "b" become "a\nb".
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  if (p.ui.UserSetValue(panel, res::note::kText, text) < 0 ||
      p.ui.UserClick(panel, res::note::kOk) < 0)
    return p.Fail("the notebook refused the note");
  return kDone;
}

/// The progress line on standard error: the phase while the analyzer is looked for and
/// set up, then the rows. It fits the terminal's width and is redrawn in place.
class ProgressLine {
 public:
  ProgressLine(Program& p, bool on) : p_(p), on_(on), counter_(0) {}
  ~ProgressLine() { EndPendingLine(); }
  void Phase(const std::string& text) { Draw(text, false); }
  /// The rows from now on, counted in the run's log files.
  void Begin() {
    counter_ = RowCounter(p_.s.as_param.header_line == 1 ? 1 : 0);
    start_ = p_.clock.Now();
  }
  void Update(bool last = false) {
    if (!on_) return;
    std::string file;
    p_.ui.GetString(p_.s.panels.panelHandle, res::main_panel::kFileName, &file);
    counter_.Follow(file);
    const auto now = p_.clock.Now();
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - start_).count();
    Draw(ProgressText(counter_.rows(), elapsed, SecondsLeft(p_.s.as_param, start_, now, p_.clock.WallNow())),
         last);
  }

 private:
  void Draw(const std::string& text, bool last) {
    if (!on_) return;
    winsize size{};
    const int columns = ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1 ? size.ws_col : 80;
    // One column short of the width, so that the terminal never wraps the line.
    const int width = columns - 1;
    std::fprintf(stderr, "\r%-*.*s%s", width, width, text.c_str(), last ? "\n" : "");
    std::fflush(stderr);
    SetLinePending(!last);
  }

  Program& p_;
  bool on_;
  RowCounter counter_;
  base::Clock::TimePoint start_{};
};

/// Continuous operation: the worker runs until an end condition closes the session,
/// or until a stop request, which the operator's stop and close answer.
void RunContinuous(Program& p, StopRequest& stop, ProgressLine& line, RunWatch* watch) {
  const int bar = p.s.panels.menuHandle;
  while (p.s.functionID != 0) {
    p.ui.ProcessSystemEvents();
    if (p.s.functionID == 0) break;
    if (stop.Wait(kPoll)) {
      p.ui.UserMenu(bar, res::menu::kCloseSession);
      break;
    }
    line.Update();
    if (watch) watch->Poll(p);
  }
  p.ui.ProcessSystemEvents();
}

/// Step operation: one reading per press, a logging interval apart; then the stop.
void RunSteps(Program& p, const RunOptions& o, StopRequest& stop, ProgressLine& line) {
  const int bar = p.s.panels.menuHandle;
  const auto interval = std::chrono::milliseconds(
      static_cast<long long>(std::max(0.0f, p.s.as_param.interval) * 1000.0f));
  for (int k = 0; k < o.steps && p.s.VAROX_open.load() == 1 && !p.Failed(); ++k) {
    if (k > 0 && stop.Wait(interval)) break;
    p.ui.UserMenu(bar, res::menu::kStart);
    line.Update();
    if (o.watch) o.watch->Poll(p);
  }
  if (p.s.VAROX_open.load() == 1) p.ui.UserMenu(bar, res::menu::kCloseSession);
}

// Windows-1252 bytes 0x80 to 0x9F by their code points; 0 where the code page has none.
constexpr char32_t kHigh1252[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// One code point from `s` at `*at`; false on bad UTF-8.
bool NextCodePoint(const std::string& s, std::size_t* at, char32_t* cp) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(*at);
  int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
  if (more < 0 || *at + more >= s.size() + (more == 0 ? 1 : 0)) return false;
  char32_t v = more == 0 ? c : c & (0x3F >> more);
  for (int k = 1; k <= more; ++k) {
    if ((b(*at + k) & 0xC0) != 0x80) return false;
    v = (v << 6) | (b(*at + k) & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (v < kMin[more] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
  *at += 1 + more;
  *cp = v;
  return true;
}

}  // namespace

bool NotebookText(const std::string& utf8, std::string* out, std::string* why) {
  out->clear();
  for (std::size_t at = 0; at < utf8.size();) {
    const std::size_t from = at;
    char32_t cp = 0;
    if (!NextCodePoint(utf8, &at, &cp)) {
      *why = "the note is not UTF-8 text (byte " + std::to_string(from + 1) + ")";
      return false;
    }
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out->push_back(static_cast<char>(cp));
      continue;
    }
    const auto* hit = std::find(std::begin(kHigh1252), std::end(kHigh1252), cp);
    if (cp == 0 || hit == std::end(kHigh1252)) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
      *why = "the notebook is written in Windows-1252, which has no '" + utf8.substr(from, at - from) + "' (" +
             code + ")";
      return false;
    }
    out->push_back(static_cast<char>(0x80 + (hit - std::begin(kHigh1252))));
  }
  return true;
}

std::string NormalDuration(const std::string& text) {
  // Five hour digits at most keep the sum below in range: 99999 h is 359,996,400 s, which fits a
  // 32-bit int.
  static const std::regex form(R"((\d{1,5}):([0-5]\d):([0-5]\d))");
  std::smatch m;
  if (!std::regex_match(text, m, form)) return {};
  const int h = std::stoi(m[1]), min = std::stoi(m[2]), sec = std::stoi(m[3]);
  if (h * 3600 + min * 60 + sec == 0) return {};
  char out[24];
  // Pads the fields, so "1:05:00" becomes "01:05:00"; longer hours keep all their digits.
  std::snprintf(out, sizeof out, "%02d:%02d:%02d", h, min, sec);
  return out;
}

std::string LogPath(const std::string& dir, const std::string& file_name,
                    const std::string& config) {
  // Both separators are searched by hand, as a backslash does not separate path parts on POSIX
  // systems. "C:\logs\a.txt" gives "a.txt"; a name ending in a separator falls back to the
  // configuration's stem.
  const std::size_t cut = file_name.find_last_of("/\\");
  std::string name = cut == std::string::npos ? file_name : file_name.substr(cut + 1);
  if (name.empty() || file_name == "No file") name = fs::path(config).stem().string() + ".txt";
  return (fs::path(dir) / name).string();
}

int Run(Program& p, const RunOptions& o, StopRequest& stop) {
  state::State& s = p.s;
  // Refused before anything is measured or written, never replaced by other characters.
  std::string note, why;
  if (!NotebookText(o.note, &note, &why)) return p.Fail(why);
  // Every log chooser of the run gets the one log file; the configuration names it.
  p.op.AnswerFile(measure::kLogChooserTitle, [&o, &s] {
    return LogPath(o.out_dir, s.as_param.file_name, o.config);
  });
  ProgressLine line(p, o.progress);
  stop.ExitAtOnce(true);
  line.Phase(o.analyzer.resource.empty() ? "searching for the analyzer and exploring it"
                                         : "probing " + o.analyzer.resource + " and exploring it");
  if (p.Start() != kDone || p.FindAnalyzer(o.analyzer) != kDone) return kFailed;
  line.Phase("loading " + fs::path(o.config).filename().string());
  if (p.LoadConfiguration(o.config) != kDone) return kFailed;
  if (!o.duration.empty() && LimitDuration(p, o.duration) != kDone) return kFailed;

  // From here on a stop goes through the program's own stop and close.
  stop.ExitAtOnce(false);
  if (stop.Wait(0ms)) return kInterrupted;
  line.Phase("connecting and initialising the analyzer");
  const int bar = s.panels.menuHandle;
  if (p.ui.UserMenu(bar, res::menu::kInitVaro) < 0 || p.Failed()) return kFailed;
  if (s.VAROX_open.load() != 1) return p.Fail("the analyzer was not connected");
  if (!note.empty() && TypeNote(p, note) != kDone) return kFailed;

  if (o.watch && o.watch->Begin(p) != kDone) return kFailed;
  line.Begin();
  line.Update();
  if (s.trans_mode == 1) {
    RunSteps(p, o, stop, line);
  } else {
    if (p.ui.UserMenu(bar, res::menu::kStart) < 0) return p.Fail("the run did not start");
    RunContinuous(p, stop, line, o.watch);
  }
  line.Update(true);
  if (o.watch) o.watch->Poll(p);
  if (s.VAROX_open.load() != 0) return p.Fail("the session did not close");
  return p.Failed() ? kFailed : kDone;
}

}  // namespace cli
