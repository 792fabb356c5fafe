#include "config/start_stop_page.h"

#include "resources/quenda_uir.h"
#include "shell/ui/control_values.h"

namespace config {

int cbSupport(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int) {
  if (event != ui::Event::Commit) return 0;
  namespace ss = res::start_stop;
  s.config.support = GetI(ui, panel, control);
  // Four inputs come back at once (three of them switches); each remaining input
  // (with the time beside a date) follows the switch it belongs to.
  const std::vector<int> always = {ss::kDurationSwitch, ss::kDateSwitch, ss::kConditions,
                                   ss::kHold};
  struct Pair {
    int input, partner, switch_input;
  };
  const Pair pairs[] = {{ss::kDuration, 0, ss::kDurationSwitch},
                        {ss::kStartDate, ss::kStartTime, ss::kDateSwitch},
                        {ss::kStopDate, ss::kStopTime, ss::kDateSwitch}};
  if (s.config.support) {
    Dim(ui, panel, always, true);
    for (const Pair& p : pairs) Dim(ui, panel, {p.input, p.partner ? p.partner : p.input}, true);
    return 0;
  }
  Dim(ui, panel, always, false);
  for (const Pair& p : pairs) {
    Dim(ui, panel, {p.input, p.partner ? p.partner : p.input},
        GetI(ui, panel, p.switch_input) == 0);
  }
  return 0;
}

}  // namespace config
