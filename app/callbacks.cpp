/*
 * Binds the callback names of the panel resource to functions that work on one Ui and one State.
 * Two tables, one for controls and panels and one for menus, are built on first use;
 * RegisterCallbacks registers their entries, then walks the resource and gives the names found in
 * neither table a handler that shows a notice. The registered lambdas hold references to `ui` and
 * `state`, so both must outlive the registrations. UnavailableCallbacks makes the same comparison
 * without registering anything, and its result is also recorded in state.unavailable.
 */
#include "app/callbacks.h"

#include <functional>
#include <map>
#include <set>

#include "app/confirm.h"
#include "app/panel_callbacks.h"
#include "app/sampling.h"
#include "app/startup.h"
#include "app/trigger_conditions.h"
#include "config/dialog.h"
#include "discovery/discovery.h"
#include "logger/project_list.h"
#include "measure/log_files.h"
#include "measure/notebook.h"
#include "measure/run.h"
#include "measure/save_as.h"
#include "measure/search.h"
#include "measure/session_close.h"
#include "measure/session_init.h"
#include "measure/title_version.h"
#include "setupfile/config_file.h"
#include "scope/capture.h"
#include "scope/input_conditions.h"
#include "scope/plots.h"
#include "scope/scope_params.h"
#include "scope/view.h"
#include "scope/xtrig.h"

namespace app {
namespace {

using Handler = std::function<int(ui::Ui&, state::State&, int panel, int control, ui::Event,
                                  int data1, int data2)>;
using MenuHandler = std::function<void(ui::Ui&, state::State&, int menu_bar, int item, int panel)>;

// Control and panel callbacks carried by this version.
const std::map<std::string, Handler>& Handlers() {
  // A function-local static is initialised once, on the first call, even if several threads arrive
  // together. Callers get a reference to that one table, so lookups cost no copy.
  static const std::map<std::string, Handler> table = [] {
    // These functions take neither the control number nor the second event value, so small lambdas
    // adapt them to Handler.
    std::map<std::string, Handler> t = {
        {"CALLPANEL", [](ui::Ui& ui, state::State& s, int panel, int, ui::Event e, int d1,
                         int) { return app::CALLPANEL(ui, s, panel, e, d1); }},
        {"CALLPANELIF", [](ui::Ui& ui, state::State& s, int panel, int, ui::Event e, int d1,
                           int) { return app::CALLPANELIF(ui, s, panel, e, d1); }},
        {"CALLPANELERROR", [](ui::Ui& ui, state::State& s, int panel, int, ui::Event e, int d1,
                              int) { return app::CALLPANELERROR(ui, s, panel, e, d1); }},
    };
    // The dialog handlers go in before the assignments below, so a name that occurs in both ends
    // up with the function assigned below.
    for (const config::NamedHandler& h : config::DialogHandlers()) t[h.name] = h.fn;
    // From here on the functions already accept Handler's parameters and are stored without a
    // wrapper. A new entry with another signature needs a lambda like those above.
    t["cbOK"] = app::cbOK;
    t["cbPar2_OK"] = cbPar2_OK;
    t["cbPar2_Cancel"] = cbPar2_Cancel;
    // The direct measurement run.
    t["cbSaving"] = measure::cbSaving;
    t["cbFile"] = measure::cbFile;
    t["cbTimer"] = measure::cbTimer;
    t["cbRepeatRate"] = measure::cbRepeatRate;
    t["cbAutostop"] = measure::cbAutostop;
    t["cbFlagStartStop"] = measure::cbFlagStartStop;
    t["cbNoteOK"] = measure::cbNoteOK;
    // Instrument search, discovery and the start page.
    t["cbDirectMeasurement"] = measure::cbDirectMeasurement;
    t["cbChooseIF"] = measure::cbChooseIF;
    t["cbOneOnly"] = measure::cbOneOnly;
    t["cbIFType"] = measure::cbIFType;
    t["cbDevice"] = measure::cbDevice;
    t["cbConfirm"] = measure::cbConfirm;
    t["cbVEDRA"] = discovery::cbVEDRA;
    t["cbSearchAgain"] = discovery::cbSearchAgain;
    // Waveforms and spectra.
    t["cbRecOK"] = scope::cbRecOK;
    t["cbRecCancel"] = scope::cbRecCancel;
    t["cbRecCycl"] = scope::cbRecCycl;
    t["cbRecI"] = scope::cbRecI;
    t["cbRecU"] = scope::cbRecU;
    t["cbRecP"] = scope::cbRecP;
    t["CALLGETDATA"] = app::CALLGETDATA;
    t["cbSignal"] = scope::cbSignal;
    t["cbFFT"] = scope::cbFFT;
    t["cbSpectrum"] = scope::cbSpectrum;
    t["cbZeroCrossing"] = scope::cbZeroCrossing;
    t["cbPeriods"] = scope::cbPeriods;
    t["cbScaling"] = scope::cbScaling;
    t["cbRecal"] = scope::cbRecal;
    t["cbSpectrumSave"] = scope::cbSpectrumSave;
    t["cbGraph"] = scope::cbGraph;
    t["cbHideGraph"] = scope::cbHideGraph;
    // Three names share one function. The callback name is not passed on, so the function receives
    // only the panel and control numbers to tell the callers apart.
    t["cbPanelGraph"] = scope::cbPanelClose;
    t["cbPanelView"] = scope::cbPanelClose;
    t["cbPanelNote"] = scope::cbPanelClose;
    // Triggers: the extended trigger and the digital-input conditions.
    t["cbSync_A"] = scope::cbSync_A;
    t["cbSync_B"] = scope::cbSync_B;
    t["cbXtrigOK"] = scope::cbXtrigOK;
    t["cbXTrigCancel"] = scope::cbXTrigCancel;
    t["cbCondition"] = scope::cbCondition;
    t["cbDI1"] = scope::cbDI1;
    t["cbDI1_2"] = scope::cbDI1_2;
    // Inputs 2 to 4 of both sets go to one function, while the first input of each set has its own
    // entry above. A further shared input only needs its name added to this list.
    for (const char* n : {"cbDI2", "cbDI3", "cbDI4", "cbDI2_2", "cbDI3_2", "cbDI4_2"})
      t[n] = scope::cbDIn;
    t["cbStartTask"] = logger::cbStartTask;
    t["cbPrList"] = logger::cbPrList;
    return t;
  }();
  return table;
}

/// The running program's version, as the main panel's title carries it.
float RunningVersion(ui::Ui& ui, const state::State& s) {
  // Starts at 0, which is what the caller gets if the title yields no value. The title is read
  // again at each save or load, so nothing has to be kept in step with it.
  float version = 0;
  measure::ExtractVersionFromTitle(ui, &version, s.panels.panelHandle);
  return version;
}

// Menu callbacks carried by this version.
const std::map<std::string, MenuHandler>& MenuHandlers() {
  // Most menu commands need only `ui` and `state`, so their lambdas drop the bar, item and panel
  // numbers. CALLSAVEAS also gets the panel, and CALLQUIT gets all three.
  static const std::map<std::string, MenuHandler> table = [] {
    std::map<std::string, MenuHandler> t = {
        {"cbSetup", [](ui::Ui& ui, state::State& s, int, int, int) { app::cbSetup(ui, s); }},
        {"cbAbout", [](ui::Ui& ui, state::State& s, int, int, int) { app::cbAbout(ui, s); }},
        {"CALLSAVEAS", [](ui::Ui& ui, state::State& s, int, int,
                          int panel) { measure::CALLSAVEAS(ui, s, panel); }},
        {"cbInitVARO",
         [](ui::Ui& ui, state::State& s, int, int, int) { measure::cbInitVARO(ui, s); }},
        {"cbStart", [](ui::Ui& ui, state::State& s, int, int, int) { measure::cbStart(ui, s); }},
        {"cbCloseSession",
         [](ui::Ui& ui, state::State& s, int, int, int) { measure::cbCloseSession(ui, s); }},
        {"cbContiniousMode",
         [](ui::Ui& ui, state::State& s, int, int, int) { measure::cbContiniousMode(ui, s); }},
        {"cbStepMode",
         [](ui::Ui& ui, state::State& s, int, int, int) { measure::cbStepMode(ui, s); }},
        {"cbScopePar",
         [](ui::Ui& ui, state::State& s, int, int, int) { scope::cbScopePar(ui, s); }},
        {"cbSamplingValues",
         [](ui::Ui& ui, state::State& s, int, int, int) { app::ChangeSampleMode(ui, s); }},
        {"cbTriggerCond",
         [](ui::Ui& ui, state::State& s, int, int, int) { app::cbTriggerCond(ui, s); }},
        {"cbInterrupt",
         [](ui::Ui& ui, state::State& s, int, int, int) { scope::cbInterrupt(ui, s); }},
        {"cbViewPlot", [](ui::Ui& ui, state::State& s, int, int, int) { scope::cbViewPlot(ui, s); }},
        {"cbHidePlot", [](ui::Ui& ui, state::State& s, int, int, int) { scope::cbHidePlot(ui, s); }},
        {"cbClearScr", [](ui::Ui& ui, state::State& s, int, int, int) { scope::cbClearScr(ui, s); }},
        {"cbNotebook",
         [](ui::Ui& ui, state::State& s, int, int, int) { measure::cbNotebook(ui, s); }},
        {"cbSave", [](ui::Ui& ui, state::State& s, int, int,
                      int) { setupfile::cbSave(ui, s, RunningVersion(ui, s)); }},
        {"cbLoad", [](ui::Ui& ui, state::State& s, int, int,
                      int) { setupfile::cbLoad(ui, s, RunningVersion(ui, s)); }},
        {"CALLQUIT", [](ui::Ui& ui, state::State& s, int bar, int item,
                        int panel) { CALLQUIT(ui, s, bar, item, panel); }},
    };
    // Here the dialog commands come last, so they replace an entry above that has the same name,
    // the reverse of the order in Handlers(). The function is copied into the lambda, which
    // therefore does not depend on the loop variable `c` after the loop.
    for (const config::NamedCommand& c : config::DialogCommands())
      t[c.name] = [fn = c.fn](ui::Ui& ui, state::State& s, int, int, int) { fn(ui, s); };
    return t;
  }();
  return table;
}

// Sets, because many controls may share one callback name and it should be registered once. The
// two kinds stay apart because Ui registers them through different calls with different
// parameters.
struct Names {
  std::set<std::string> controls;  // control and panel callbacks
  std::set<std::string> menus;
};

// Goes down into submenus to any depth; an item with an empty list ends the descent. An item that
// has both a callback and a submenu contributes its own name and those below it.
void CollectMenu(const std::vector<ui::MenuItemDef>& items, std::set<std::string>* out) {
  for (const ui::MenuItemDef& item : items) {
    if (!item.callback.empty()) out->insert(item.callback);
    CollectMenu(item.items, out);
  }
}

// Gathers each name the resource mentions, whether or not a handler exists. Empty names mean no
// callback and are left out; panels without a menu bar add only control and panel names.
Names Collect(const ui::Resource& resource) {
  Names names;
  for (const ui::PanelDef& panel : resource.panels) {
    if (!panel.callback.empty()) names.controls.insert(panel.callback);
    for (const ui::ControlDef& c : panel.controls)
      if (!c.callback.empty()) names.controls.insert(c.callback);
    if (panel.menu_bar) CollectMenu(panel.menu_bar->menus, &names.menus);
  }
  return names;
}

// `command` is the callback name for a control and, where it can be read, the visible label for a
// menu item.
std::string Notice(const std::string& command) {
  return std::string(menus::kUnavailableText) + "\n(" + command + ")";
}

}  // namespace

// The table entries are registered whether or not the resource uses them; the resource only
// decides which names need the notice.
void RegisterCallbacks(ui::Ui& ui, state::State& state, const ui::Resource& resource) {
  for (const auto& [name, fn] : Handlers())
    ui.RegisterCallback(
        name, [&ui, &state, fn = fn](int panel, int control, ui::Event e, void*, int d1, int d2) {
          return fn(ui, state, panel, control, e, d1, d2);
        });
  // `fn = fn` copies the handler into the lambda. It is spelled out because a structured binding
  // cannot be captured by its plain name before C++20.
  for (const auto& [name, fn] : MenuHandlers())
    ui.RegisterMenuCallback(name, [&ui, &state, fn = fn](int bar, int item, void*, int panel) {
      fn(ui, state, bar, item, panel);
    });

  const Names names = Collect(resource);
  const std::vector<std::string> missing = UnavailableCallbacks(resource);
  // Adds to the set without clearing it, so names recorded by an earlier call with another
  // resource remain.
  state.unavailable.insert(missing.begin(), missing.end());
  for (const std::string& name : names.controls) {
    // Names with a real handler are passed over, so the notice does not compete with it. The
    // lambda below copies `name`, since `names` is gone once this function returns while the
    // callback lives on.
    if (Handlers().count(name)) continue;
    // Only the operator's own action on a control asks for a command.
    ui.RegisterCallback(name, [&ui, name](int, int, ui::Event e, void*, int, int) {
      // Other events return 0 without a popup, so moving through a panel does not bring up the
      // notice.
      if (e == ui::Event::Commit) ui.MessagePopup(menus::kUnavailableTitle, Notice(name));
      return 0;
    });
  }
  for (const std::string& name : names.menus) {
    // Looks only in the menu table: a name that exists solely as a control handler still gets the
    // notice when a menu uses it.
    if (MenuHandlers().count(name)) continue;
    ui.RegisterMenuCallback(name, [&ui, name](int bar, int item, void*, int) {
      // The label is fetched when the item is picked, so the operator sees the text the menu
      // carries at that moment. A negative result or a value that is not a string falls back to
      // the callback name; the type test comes first because std::get throws on the wrong
      // alternative.
      ui::Value label;
      bool labelled = ui.GetMenuAttr(bar, item, ui::MenuAttr::Label, &label) >= 0 &&
                      std::holds_alternative<std::string>(label);
      ui.MessagePopup(menus::kUnavailableTitle,
                      Notice(labelled ? std::get<std::string>(label) : name));
    });
  }
  // Registers directly with `ui`, not through the tables. UnavailableCallbacks looks only at the
  // tables, so a name bound solely by this call would still be listed there.
  config::RegisterConfigCallbacks(ui, state);
}

// Needs no Ui or State, so it can be called before RegisterCallbacks. Control names come first,
// then menu names, each group sorted because it comes from a set. A name used in both roles and
// missing from both tables appears twice.
std::vector<std::string> UnavailableCallbacks(const ui::Resource& resource) {
  const Names names = Collect(resource);
  std::vector<std::string> out;
  for (const std::string& n : names.controls)
    if (!Handlers().count(n)) out.push_back(n);
  for (const std::string& n : names.menus)
    if (!MenuHandlers().count(n)) out.push_back(n);
  return out;
}

}  // namespace app
