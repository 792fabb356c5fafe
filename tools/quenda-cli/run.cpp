#include "tools/quenda-cli/run.h"

#include <cstdio>
#include <filesystem>
#include <regex>
#include <unistd.h>

#include "measure/log_files.h"
#include "resources/quenda_uir.h"
#include "tools/quenda-cli/progress.h"

namespace cli {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kPoll = 200ms;

/// The start/stop page's duration limit set to `duration`, confirmed again.
int LimitDuration(Program& p, const std::string& duration) {
  namespace ss = res::start_stop;
  const state::Panels& P = p.s.panels;
  int on = 0;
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
  if (lines.empty()) lines.emplace_back();
  lines.back() += note;
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  if (p.ui.UserSetValue(panel, res::note::kText, text) < 0 ||
      p.ui.UserClick(panel, res::note::kOk) < 0)
    return p.Fail("the notebook refused the note");
  return kDone;
}

class ProgressLine {
 public:
  ProgressLine(Program& p, bool on)
      : p_(p), on_(on), counter_(p.s.as_param.header_line == 1 ? 1 : 0), start_(p.clock.Now()) {}
  void Update(bool last = false) {
    if (!on_) return;
    std::string file;
    p_.ui.GetString(p_.s.panels.panelHandle, res::main_panel::kFileName, &file);
    counter_.Follow(file);
    const auto now = p_.clock.Now();
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - start_).count();
    const std::string text = ProgressText(
        counter_.rows(), elapsed, SecondsLeft(p_.s.as_param, start_, now, p_.clock.WallNow()));
    std::printf("\r%-72s%s", text.c_str(), last ? "\n" : "");
    std::fflush(stdout);
  }

 private:
  Program& p_;
  bool on_;
  RowCounter counter_;
  base::Clock::TimePoint start_;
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

}  // namespace

std::string NormalDuration(const std::string& text) {
  static const std::regex form(R"((\d{1,5}):([0-5]\d):([0-5]\d))");
  std::smatch m;
  if (!std::regex_match(text, m, form)) return {};
  const int h = std::stoi(m[1]), min = std::stoi(m[2]), sec = std::stoi(m[3]);
  if (h * 3600 + min * 60 + sec == 0) return {};
  char out[24];
  std::snprintf(out, sizeof out, "%02d:%02d:%02d", h, min, sec);
  return out;
}

std::string LogPath(const std::string& dir, const std::string& file_name,
                    const std::string& config) {
  const std::size_t cut = file_name.find_last_of("/\\");
  std::string name = cut == std::string::npos ? file_name : file_name.substr(cut + 1);
  if (name.empty() || file_name == "No file") name = fs::path(config).stem().string() + ".txt";
  return (fs::path(dir) / name).string();
}

int Run(Program& p, const RunOptions& o, StopRequest& stop) {
  state::State& s = p.s;
  // Every log chooser of the run gets the one log file; the configuration names it.
  p.op.AnswerFile(measure::kLogChooserTitle, [&o, &s] {
    return LogPath(o.out_dir, s.as_param.file_name, o.config);
  });
  if (p.Start() != kDone || p.FindAnalyzer(o.analyzer) != kDone ||
      p.LoadConfiguration(o.config) != kDone)
    return kFailed;
  if (!o.duration.empty() && LimitDuration(p, o.duration) != kDone) return kFailed;

  // A stop asked for while the analyzer is looked for ends the command before the run.
  if (stop.Wait(0ms)) return kDone;
  const int bar = s.panels.menuHandle;
  if (p.ui.UserMenu(bar, res::menu::kInitVaro) < 0 || p.Failed()) return kFailed;
  if (s.VAROX_open.load() != 1) return p.Fail("the analyzer was not connected");
  if (!o.note.empty() && TypeNote(p, o.note) != kDone) return kFailed;

  if (o.watch && o.watch->Begin(p) != kDone) return kFailed;
  ProgressLine line(p, o.progress);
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
