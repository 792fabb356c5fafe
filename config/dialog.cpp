/*
 * Ties the callback names to the functions that serve them. Two constant tables pair each name
 * with a plain function pointer, one for control events and one for menu commands.
 * RegisterConfigCallbacks walks both, wraps each pointer in a lambda that supplies the UI and the
 * shared state, and strikes the registered names from state.unavailable.
 */
#include "config/dialog.h"

#include "config/io_page.h"
#include "config/mode_page.h"
#include "config/options_page.h"
#include "config/page_alone.h"
#include "config/ranges_page.h"
#include "config/signal_panel.h"
#include "config/start_stop_page.h"
#include "config/transient_page.h"
#include "config/value_trigger.h"
#include "config/wiring_page.h"

namespace config {

const std::vector<NamedHandler>& DialogHandlers() {
  // The four clamp names share one handler, which works out its channel from the control id.
  static const std::vector<NamedHandler> table = {
      {"cbWiring", cbWiring},
      {"cbWiring100", cbWiring100},
      {"cbWiringTr", cbWiringTr},
      {"cbChanBox", cbChanBox},
      {"cbShunt", cbShunt},
      {"cbUsensor", cbUsensor},
      {"cbAutoRangeI", cbAutoRangeI},
      {"cbAutoRangeU", cbAutoRangeU},
      {"cbClamp1", cbClamp},
      {"cbClamp2", cbClamp},
      {"cbClamp3", cbClamp},
      {"cbClamp4", cbClamp},
      {"cbMode", cbMode},
      {"cbSupport", cbSupport},
      {"cbAnd", cbAnd},
      {"cbGroup1", cbGroup1},
      {"cbGroup1_2", cbGroup1_2},
      {"cbOGroup1", cbOGroup1},
      {"cbOGroup2", cbOGroup2},
      {"cbParam_OK", cbParam_OK},
      {"cbParam_Cancel", cbParam_Cancel},
      {"cbSignalBox", cbSignalBox},
      {"cbDataList", cbDataList},
      {"cbList_OK", cbList_OK},
      {"cbRanges", cbRanges},
      {"cbLen", cbLen},
      {"cbTrigger", cbTrigger},
  };
  return table;
}

const std::vector<NamedCommand>& DialogCommands() {
  // The last three functions return int and so do not convert to the table's void pointer type.
  // Captureless lambdas call them and drop the result, a -1 included.
  static const std::vector<NamedCommand> table = {
      {"cbDeleteItem", cbDeleteItem},
      {"cbDeleteSame", cbDeleteSame},
      {"cbDeleteAll", cbDeleteAll},
      {"cbOptions", [](ui::Ui& u, state::State& st) { cbOptions(u, st); }},
      {"cbMeasureP", [](ui::Ui& u, state::State& st) { cbMeasureP(u, st); }},
      {"CALLIO", [](ui::Ui& u, state::State& st) { CALLIO(u, st); }},
  };
  return table;
}

void RegisterConfigCallbacks(ui::Ui& ui, state::State& state) {
  for (const NamedHandler& h : DialogHandlers()) {
    // ui and state are captured by reference, so both must outlive the registration; the function
    // pointer is copied.
    ui.RegisterCallback(h.name, [&ui, &state, fn = h.fn](int panel, int control, ui::Event e,
                                                         void*, int d1, int d2) {
      return fn(ui, state, panel, control, e, d1, d2);
    });
  }
  for (const NamedCommand& c : DialogCommands()) {
    ui.RegisterMenuCallback(c.name, [&ui, &state, fn = c.fn](int, int, void*, int) {
      fn(ui, state);
    });
    state.unavailable.erase(c.name);
  }
  for (const NamedHandler& h : DialogHandlers()) state.unavailable.erase(h.name);
}

}  // namespace config
