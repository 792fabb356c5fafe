#include "tools/quenda-demo/demo_flow.h"

#include <cstdio>

#include "config/dialog.h"
#include "resources/quenda_uir.h"

namespace demo {
namespace {

namespace mp = res::main_panel;

class Steps {
 public:
  explicit Steps(std::vector<std::string>* out) : out_(out) {}
  /// Records the step; false (and the failure) when `status` is negative.
  bool Do(const std::string& what, int status) {
    out_->push_back(what + (status < 0 ? " failed (" + std::to_string(status) + ")" : ""));
    return status >= 0;
  }

 private:
  std::vector<std::string>* out_;
};

int EntryIndex(const measure::State& s, const std::string& label) {
  for (const config::SignalEntry& e : s.config.sig_list)
    if (e.label == label) return e.list_pos;
  return -1;
}

int FirstRanged(const measure::State& s) {
  for (const config::SignalEntry& e : s.config.sig_list)
    if (e.ranged()) return e.list_pos;
  return -1;
}

}  // namespace

std::string LogPath(const std::string& dir) { return dir + "/demo.txt"; }

int Play(ui::Headless& h, measure::State& s, const Options& o, std::vector<std::string>* out) {
  ui::Ui& ui = h.ui;
  Steps step(out);
  const measure::Panels& P = s.panels;

  if (!step.Do("search the interfaces", ui.UserClick(P.panelStart, res::start::kDirect)))
    return -1;
  if (s.search.viparam.empty() || s.VAROX.model[0] == '\0') {
    step.Do("discover the analyzer", -1);
    return -1;
  }
  out->push_back(std::string("found ") + s.VAROX.maker + " " + s.VAROX.model + " " +
                 s.VAROX.serial_number + " " + s.VAROX.firmware);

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
  h.op.ExpectFile(config::kLogChooserTitle, 2, LogPath(o.dir));
  if (!step.Do("confirm the parameters", ui.UserClick(P.panelPar2, res::par2::kOk))) return -1;

  // Values: two plain ones and a harmonic order range.
  const int main = P.panelHandle;
  for (const char* label : {"Utrms1", "Itrms1", "P1"}) {
    const int index = EntryIndex(s, label);
    if (index < 0) continue;
    if (!step.Do(std::string("pick ") + label, ui.UserDoubleClick(main, mp::kAvailableList, index)))
      return -1;
  }
  const int harmonic = FirstRanged(s);
  if (harmonic >= 0) {
    if (!step.Do("choose a ranged value", ui.UserSelectItem(main, mp::kAvailableList, harmonic)) ||
        !step.Do("order from 1", ui.UserSetValue(main, mp::kOrderFrom, 1)) ||
        !step.Do("order to 5", ui.UserSetValue(main, mp::kOrderTo, 5)) ||
        !step.Do("pick the order range", ui.UserClick(main, mp::kRangeOk)))
      return -1;
  }
  if (s.config.signals.items.empty()) {
    step.Do("values in the signal list", -1);
    return -1;
  }

  const int bar = P.menuHandle;
  if (!step.Do("connect and initialise", ui.UserMenu(bar, res::menu::kInitVaro))) return -1;
  if (s.VAROX_open.load() != 1) {
    step.Do("session open", -1);
    return -1;
  }
  if (!step.Do("start the measurement", ui.UserMenu(bar, res::menu::kStart))) return -1;
  if (s.functionID > 0) {
    int result = 0;
    step.Do("continuous run", ui.WaitForFunction(s.functionID, &result));
    ui.ProcessSystemEvents();
  }
  if (s.VAROX_open.load() == 1)
    step.Do("stop and disconnect", ui.UserMenu(bar, res::menu::kCloseSession));
  return s.VAROX_open.load() == 0 ? 0 : -1;
}

}  // namespace demo
