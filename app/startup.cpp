#include "app/startup.h"

#include <optional>
#include <string>
#include <vector>

#include "app/callbacks.h"
#include "driver/leave_local.h"
#include "measure/program_state.h"
#include "measure/session_close.h"
#include "resources/quenda_uir.h"
#include "menus/toolbar.h"
#include "menus/tooltips.h"
#include "visa/visa_config.h"

namespace app {
namespace {

struct PanelSlot {
  const char* name;  // role name in the resource
  int state::Panels::*handle;
};

// The order in which start-up loads the panels.
const PanelSlot kLoadOrder[] = {
    {"panelMeasN", &state::Panels::panelMeasN},
    {"panelMeasH", &state::Panels::panelMeasH},
    {"panelMeasF", &state::Panels::panelMeasF},
    {"panelMeasH100", &state::Panels::panelMeasH100},
    {"panelMeasT", &state::Panels::panelMeasT},
    {"panelHandle", &state::Panels::panelHandle},
    {"panelStart", &state::Panels::panelStart},
    {"panelHandleERR", &state::Panels::panelHandleERR},
    {"panelIO", &state::Panels::panelIO},
    {"panelGraph", &state::Panels::panelGraph},
    {"panelRanges", &state::Panels::panelRanges},
    {"panelMeas", &state::Panels::panelMeas},
    {"panelParam", &state::Panels::panelParam},
    {"panelPar2", &state::Panels::panelPar2},
    {"panelStartStop", &state::Panels::panelStartStop},
    {"panelCustom", &state::Panels::panelCustom},
    {"panelXTrig", &state::Panels::panelXTrig},
    {"panelDAvail", &state::Panels::panelDAvail},
    {"panelView", &state::Panels::panelView},
    {"panelWait", &state::Panels::panelWait},
    {"panelContinue", &state::Panels::panelContinue},
    {"panelScope", &state::Panels::panelScope},
    {"panelTransV8", &state::Panels::panelTransV8},
    {"panelTransParam", &state::Panels::panelTransParam},
    {"panelNote", &state::Panels::panelNote},
    {"panelStatus", &state::Panels::panelStatus},
};
static_assert(std::size(kLoadOrder) == res::kPanelCount);

/// Resource id of the panel with that role name, or a negative status.
int ResourceId(const ui::Resource& resource, const char* name) {
  for (const ui::PanelDef& p : resource.panels)
    if (p.name == name) return p.id;
  return ui::kErrBadResource;
}

int LoadAllPanels(ui::Ui& ui, const ui::Resource& resource, state::Panels& panels) {
  for (const PanelSlot& slot : kLoadOrder) {
    int id = ResourceId(resource, slot.name);
    int handle = id < 0 ? id : ui.LoadPanel(0, resource.file_name, id);
    if (handle < 0) return -1;
    panels.*slot.handle = handle;
  }
  return 0;
}

int BuildDialogTabs(ui::Ui& ui, const state::Panels& p) {
  const std::vector<int> pages = {p.panelStart,  p.panelRanges, p.panelMeas,     p.panelIO,
                                  p.panelCustom, p.panelParam,  p.panelStartStop};
  const std::vector<std::string> labels = {"Start",   "Ranges",     "Measurement", "Inputs/Outputs",
                                           "Formula", "Parameters", "Start/Stop"};
  int status = ui.AttachTabPages(p.panelPar2, res::par2::kTab, pages, labels);
  if (status < 0) return status;
  const std::vector<int> modes = {p.panelMeasN,    p.panelMeasH, p.panelMeasF,
                                  p.panelMeasH100, p.panelMeasT, p.panelTransV8};
  const std::vector<std::string> mode_labels = {
      "Normal", "Harmonics CE", "Flicker", "Harmonics 100", "Transients", "Transients VARO8"};
  status = ui.AttachTabPages(p.panelMeas, res::meas::kTab, modes, mode_labels);
  if (status < 0) return status;
  // Nothing but the start page is usable until an analyzer is chosen there.
  for (int i = 1; i < static_cast<int>(pages.size()); ++i) {
    status = ui.SetTabPageDimmed(p.panelPar2, res::par2::kTab, i, true);
    if (status < 0) return status;
  }
  return 0;
}

}  // namespace

void InitParameters(state::State& state) {
  state.sequence.emplace();
  state::MeasParam0& m = state.config.meas_param0;
  m = state::MeasParam0{};
  m.cycle = 0.5f;
  m.aver = 1;
  state::AsParam& a = state.as_param;
  a.options_first = 0;
  a.copy_mode = 0;
  a.header_line = 1;
  a.date_time_cols = 1;
  a.separator = ';';
  a.decimal_point = 0;
  state::SetFileName(&a, "No file");
}

int StartSetup(ui::Ui& ui, state::State& state) {
  const state::Panels& p = state.panels;
  // Without the interface selection of this version there is nothing to match.
  if (!state.unavailable.count("cbOneOnly"))
    ui.CallCtrlCallback(p.panelStart, res::start::kManual, ui::Event::Commit, 0, 0);
  return ui.InstallPopup(p.panelPar2);
}

int StartQuenda(ui::Ui& ui, state::State& state) {
  return StartQuenda(ui, state, res::QuendaUir());
}

int StartQuenda(ui::Ui& ui, state::State& state, const ui::Resource& resource) {
  // 1. The run-time: the panel resource and every callback it names.
  ui.RegisterResource(resource);
  RegisterCallbacks(ui, state, resource);

  // 2. Panels, in their fixed order; any failure ends start-up without a message.
  state::Panels& p = state.panels;
  if (LoadAllPanels(ui, resource, p) < 0) return -1;

  // 3. Menu bar and toolbar.
  p.menuHandle = ui.PanelMenuBar(p.panelHandle);
  p.gToolbar = menus::BuildToolbar(ui, menus::QuendaMenuIds(), p.panelHandle, p.menuHandle);

  // 4. The tabbed dialog and its tabbed measurement page.
  if (BuildDialogTabs(ui, p) < 0) return -1;

  // 5. Tooltips, then program state 0.
  menus::SetTipTools(ui, p.panelHandle, p.panelStart);
  measure::ApplyProgramState(ui, state, 0);

  // 6. Interface defaults.
  state.iface = state::Iface{};

  // 7. Main panel, parameter defaults, the parameters dialog.
  ui.DisplayPanel(p.panelHandle);
  InitParameters(state);
  StartSetup(ui, state);
  return 0;
}

int RunQuenda(ui::Ui& ui, state::State& state) {
  if (StartQuenda(ui, state) < 0) return -1;
  // Skipped lines of visa.conf decide which analyzer the search reaches: said once, as
  // the program comes up, before the first search.
  if (const std::vector<std::string> problems = visa::AliasErrors(); !problems.empty()) {
    std::string text = "Not every VISA alias is in force; the search goes on without these:";
    for (const std::string& p : problems) text += "\n" + p;
    ui.MessagePopup("Warning", text);
  }
  ui.RunUserInterface();
  return 0;
}

void LeaveSession(ui::Ui& ui, state::State& state) {
  // A continuous run ends first, as the operator's stop ends it: its worker leaves
  // with every row in the log file, and only then does this thread use the session.
  if (measure::StopRun(ui, state) != 1) return;
  if (state.varox) driver::LeaveLocal(*state.varox, state.id);
  state.id = 0;
  ui.SetValue(state.panels.panelHandle, res::main_panel::kConnectionLed, 0);
  // The session's tables and the notebook (written out); the session is gone already.
  measure::CloseSession(ui, state);
}

void EndProgram(ui::Ui& ui, state::State& state, int panel) {
  LeaveSession(ui, state);
  // A window left up once the loop has ended would answer nothing, and the process
  // would go on for it: the program's end closes every window, the main one last.
  for (int popup : ui.PopupStack()) ui.RemovePopup(popup);
  for (int p : ui.Panels()) {
    const std::optional<ui::PanelView> view = ui.ViewPanel(p);
    if (p != panel && view && view->parent == 0 && view->visible) ui.HidePanel(p);
  }
  ui.DiscardPanel(panel);
  ui.QuitUserInterface(0);
}

void CALLQUIT(ui::Ui& ui, state::State& state, int /*menu_bar*/, int /*item*/, int panel) {
  EndProgram(ui, state, panel);
}

}  // namespace app
