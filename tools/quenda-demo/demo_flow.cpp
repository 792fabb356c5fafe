#include "tools/quenda-demo/demo_flow.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "config/catalogue.h"
#include "config/dialog.h"
#include "measure/log_files.h"
#include "measure/notebook.h"
#include "resources/quenda_uir.h"
#include "visa/visa_config.h"

namespace demo {
namespace {

namespace mp = res::main_panel;

class Steps {
 public:
  explicit Steps(std::vector<std::string>* out) : out_(out) {}
  /// Records the step; false (and the failure) when `status` is negative.
  bool Do(const std::string& what, int status) {
    // Both outcomes leave a line: status -1 for "session open" gives "session open failed (-1)".
    // Callers pass a literal -1 to record a failure they found themselves.
    out_->push_back(what + (status < 0 ? " failed (" + std::to_string(status) + ")" : ""));
    return status >= 0;
  }

 private:
  // Borrowed from the caller, so it must outlive this object.
  std::vector<std::string>* out_;
};

int EntryIndex(const state::State& s, const std::string& label) {
  for (const state::SignalEntry& e : s.config.sig_list)
    if (e.label == label) return e.list_pos;
  return -1;
}

std::string Stem(const std::string& label) {
  return label.substr(0, label.find_first_of("0123456789"));
}

/// The entry of `label`, stepped to the label's channel with right clicks as an operator
/// does ("UP2": the entry "UP1" clicked once); -1 when no channel gives it.
int ChannelEntry(ui::Ui& ui, const state::State& s, const std::string& label) {
  for (const state::SignalEntry& e : s.config.sig_list) {
    if (Stem(e.label) != Stem(label)) continue;
    for (int tries = 0; tries <= s.config.chan_num && e.label != label; ++tries)
      if (ui.UserRightClick(s.panels.panelHandle, mp::kAvailableList, e.list_pos) < 0) return -1;
    return e.label == label ? e.list_pos : -1;
  }
  return -1;
}

/// The entry with this label when it takes harmonic orders, else the first that does.
int HarmonicEntry(const state::State& s, const std::string& label) {
  int first = -1;
  for (const state::SignalEntry& e : s.config.sig_list) {
    if (!e.harmonic()) continue;
    if (e.label == label) return e.list_pos;
    if (first < 0) first = e.list_pos;
  }
  return first;
}

}  // namespace

void UseSimulatedAnalyzer(ui::Headless& h, const std::string& target) {
  visa::SetClock(h.clock);
  visa::LoadAliasText("default-serial-map = off\nASRL1::INSTR = " + target + "\n");
}

std::string LogPath(const std::string& dir) { return dir + "/demo.txt"; }

std::string NotebookPath(const std::string& dir) {
  return measure::NotebookFileName(LogPath(dir));
}

int Play(ui::Headless& h, state::State& s, const Options& o, std::vector<std::string>* out) {
  ui::Ui& ui = h.ui;
  Steps step(out);
  const state::Panels& P = s.panels;

  if (!step.Do("search the interfaces", ui.UserClick(P.panelStart, res::start::kDirect)))
    return -1;
  if (s.search.viparam.empty() || s.VAROX.model[0] == '\0') {
    step.Do("discover the analyzer", -1);
    return -1;
  }
  out->push_back(std::string("found ") + s.VAROX.maker + " " + s.VAROX.model + " " +
                 s.VAROX.serial_number + " " + s.VAROX.firmware);

  // By default harmonics up to order 99, so that the catalogue offers order ranges.
  if (!step.Do("choose the measuring mode", ui.UserSetValue(P.panelMeas, res::meas::kMode, o.mode)))
    return -1;
  // Parameters: logging on, a run of the chosen length.
  namespace ss = res::start_stop;
  char duration[16];
  std::snprintf(duration, sizeof duration, "%02d:%02d:%02d", o.seconds / 3600,
                o.seconds / 60 % 60, o.seconds % 60);
  if (!step.Do("switch logging on", ui.UserClick(P.panelParam, res::param::kSaving)) ||
      !step.Do("limit the run's duration", ui.UserClick(P.panelStartStop, ss::kDurationSwitch)) ||
      !step.Do("enter the duration", ui.UserSetValue(P.panelStartStop, ss::kDuration,
                                                     std::string(duration))))
    return -1;
  h.op.ExpectFile(measure::kLogChooserTitle, 2, LogPath(o.dir));
  if (!step.Do("confirm the parameters", ui.UserClick(P.panelPar2, res::par2::kOk))) return -1;

  // Values: plain ones and a harmonic order range.
  const int main = P.panelHandle;
  for (const std::string& label : o.values) {
    int index = EntryIndex(s, label);
    if (index < 0) index = ChannelEntry(ui, s, label);
    if (index < 0) continue;
    if (!step.Do("pick " + label, ui.UserDoubleClick(main, mp::kAvailableList, index)))
      return -1;
  }
  const int harmonic = o.harmonic.empty() ? 0 : HarmonicEntry(s, o.harmonic);
  if (!o.harmonic.empty() &&
      (!step.Do("find a harmonic value", harmonic) ||
       !step.Do("choose the harmonic value", ui.UserSelectItem(main, mp::kAvailableList, harmonic)) ||
       !step.Do("order from " + std::to_string(o.order_from),
                ui.UserSetValue(main, mp::kOrderFrom, o.order_from)) ||
       !step.Do("order to " + std::to_string(o.order_to), ui.UserSetValue(main, mp::kOrderTo, o.order_to)) ||
       !step.Do("pick the order range", ui.UserClick(main, mp::kRangeOk))))
    return -1;
  if (s.config.signals.items.empty()) {
    step.Do("values in the signal list", -1);
    return -1;
  }

  const int bar = P.menuHandle;
  if (o.before_connect && !step.Do("the caller's own steps", o.before_connect())) return -1;
  if (!step.Do("connect and initialise", ui.UserMenu(bar, res::menu::kInitVaro))) return -1;
  if (s.VAROX_open.load() != 1) {
    step.Do("session open", -1);
    return -1;
  }
  // The notebook file exists once the session logs; its lines are stored at the close.
  const int note = P.panelNote;
  if (!step.Do("open the notebook", ui.UserMenu(bar, res::menu::kNotebook))) return -1;
  std::vector<std::string> lines;
  ui.GetLines(note, res::note::kText, 0, -1, &lines);
  if (lines.empty()) lines.emplace_back();
  lines.back() += o.note;
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  if (!step.Do("type a line", ui.UserSetValue(note, res::note::kText, text)) ||
      !step.Do("close the notebook", ui.UserClick(note, res::note::kOk)))
    return -1;
  const base::Clock::TimePoint end = ui.clock().Now() + std::chrono::seconds(o.seconds);
  if (!step.Do("start the measurement", ui.UserMenu(bar, res::menu::kStart))) return -1;
  // The operator watches the run for the chosen time, unless its duration limit ends it
  // first, then stops it. The worker's reads move the analyzer's clock on.
  while (s.VAROX_open.load() == 1 && ui.clock().Now() < end && (!o.watching || o.watching())) {
    ui.ProcessSystemEvents();
    std::this_thread::yield();
  }
  if (s.VAROX_open.load() == 1 &&
      !step.Do("stop and disconnect", ui.UserMenu(bar, res::menu::kCloseSession)))
    return -1;
  if (s.functionID > 0) {
    int result = 0;
    ui.WaitForFunction(s.functionID, &result);
  }
  ui.ProcessSystemEvents();
  if (s.VAROX_open.load() != 0) {
    step.Do("session closed", -1);
    return -1;
  }
  return 0;
}

}  // namespace demo
