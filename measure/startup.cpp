/*
 * Takes the program from its panel resource to a running event loop, and ends that loop again.
 * StartQuenda fills the handles in state.panels first, because the menus, tabs, tooltips and
 * dialog that follow are all addressed through them. RunQuenda adds the loop, and CALLQUIT
 * releases a connected analyzer before it stops the loop. A failed panel load or tab build ends
 * start-up with -1.
 */
#include "measure/startup.h"

#include <charconv>
#include <string>
#include <vector>

#include "driver/leave_local.h"
#include "measure/callbacks.h"
#include "resources/quenda_uir.h"
#include "shell/menu_state.h"
#include "shell/toolbar.h"
#include "shell/tooltips.h"

namespace measure {
namespace {

// Pairs a role name with a pointer to the Panels member that receives the handle, so one loop can
// fill the whole record.
struct PanelSlot {
  const char* name;  // role name in the resource
  int Panels::*handle;
};

// The order in which start-up loads the panels.
const PanelSlot kLoadOrder[] = {
    {"panelMeasN", &Panels::panelMeasN},         {"panelMeasH", &Panels::panelMeasH},
    {"panelMeasF", &Panels::panelMeasF},         {"panelMeasH100", &Panels::panelMeasH100},
    {"panelMeasT", &Panels::panelMeasT},         {"panelHandle", &Panels::panelHandle},
    {"panelStart", &Panels::panelStart},         {"panelHandleERR", &Panels::panelHandleERR},
    {"panelIO", &Panels::panelIO},               {"panelGraph", &Panels::panelGraph},
    {"panelRanges", &Panels::panelRanges},       {"panelMeas", &Panels::panelMeas},
    {"panelParam", &Panels::panelParam},         {"panelPar2", &Panels::panelPar2},
    {"panelStartStop", &Panels::panelStartStop}, {"panelCustom", &Panels::panelCustom},
    {"panelXTrig", &Panels::panelXTrig},         {"panelDAvail", &Panels::panelDAvail},
    {"panelView", &Panels::panelView},           {"panelWait", &Panels::panelWait},
    {"panelContinue", &Panels::panelContinue},   {"panelScope", &Panels::panelScope},
    {"panelTransV8", &Panels::panelTransV8},     {"panelTransParam", &Panels::panelTransParam},
    {"panelNote", &Panels::panelNote},           {"panelStatus", &Panels::panelStatus},
};
// The build stops when the table's length and the resource's panel count differ. The names are
// matched at run time, in ResourceId.
static_assert(std::size(kLoadOrder) == res::kPanelCount);

/// Resource id of the panel with that role name, or a negative status.
int ResourceId(const ui::Resource& resource, const char* name) {
  for (const ui::PanelDef& p : resource.panels)
    if (p.name == name) return p.id;
  return ui::kErrBadResource;
}

// Stops at the first failure and reduces its status to -1; slots filled before it keep their
// handles.
int LoadAllPanels(ui::Ui& ui, const ui::Resource& resource, Panels& panels) {
  for (const PanelSlot& slot : kLoadOrder) {
    int id = ResourceId(resource, slot.name);
    // An id that was not found is passed on as the handle, so the one check below covers both a
    // missing name and a failed load.
    int handle = id < 0 ? id : ui.LoadPanel(0, resource.file_name, id);
    if (handle < 0) return -1;
    panels.*slot.handle = handle;
  }
  return 0;
}

// Builds two levels of tabs: panelMeas is a page of the outer tab and itself holds the inner tab
// of modes. Pages and labels pair up by index, so both lists must change together.
int BuildDialogTabs(ui::Ui& ui, const Panels& p) {
  const std::vector<int> pages = {p.panelStart,  p.panelRanges, p.panelMeas,
                                  p.panelIO,     p.panelCustom, p.panelParam,
                                  p.panelStartStop};
  const std::vector<std::string> labels = {"Start",   "Ranges",     "Measurement",
                                           "Inputs/Outputs", "Formula", "Parameters",
                                           "Start/Stop"};
  int status = ui.AttachTabPages(p.panelPar2, res::par2::kTab, pages, labels);
  if (status < 0) return status;
  const std::vector<int> modes = {p.panelMeasN,    p.panelMeasH, p.panelMeasF,
                                  p.panelMeasH100, p.panelMeasT, p.panelTransV8};
  const std::vector<std::string> mode_labels = {"Normal",    "Harmonics CE",
                                                "Flicker",   "Harmonics 100",
                                                "Transients", "Transients VARO8"};
  status = ui.AttachTabPages(p.panelMeas, res::meas::kTab, modes, mode_labels);
  if (status < 0) return status;
  // Nothing but the start page is usable until an analyzer is chosen there.
  for (int i = 1; i < static_cast<int>(pages.size()); ++i) {
    // With seven pages this dims indices 1 to 6; index 0 is panelStart.
    status = ui.SetTabPageDimmed(p.panelPar2, res::par2::kTab, i, true);
    if (status < 0) return status;
  }
  return 0;
}

}  // namespace

void InitParameters(State& state) {
  state.sequence.emplace();
  config::MeasParam0& m = state.config.meas_param0;
  // The whole record is reset before cycle and aver are set, so those two assignments must stay
  // below this line.
  m = config::MeasParam0{};
  m.cycle = 0.5f;
  m.aver = 1;
  // This record is not reset as a whole: the assignments below leave its mode as it was.
  AsParam& a = state.as_param;
  a.options_first = 0;
  a.copy_mode = 0;
  a.header_line = 1;
  a.date_time_cols = 1;
  a.separator = ';';
  a.decimal_point = 0;
  SetFileName(&a, "No file");
}

// Replays a Commit on the manual switch, so the switch's own callback sets up the page. The panels
// must be loaded and the callbacks registered by then.
int StartSetup(ui::Ui& ui, State& state) {
  const Panels& p = state.panels;
  // Without the interface selection of this version there is nothing to match.
  if (!state.unavailable.count("cbOneOnly"))
    ui.CallCtrlCallback(p.panelStart, res::start::kManual, ui::Event::Commit, 0, 0);
  // Opened last, so the page already matches its switch when the dialog appears.
  return ui.InstallPopup(p.panelPar2);
}

// "QUENDA 2.21" gives the tail "2.21" and the value 2.21. When the tail holds no number the result
// is still 0 and *version keeps its old value, so a caller should preset it.
int ExtractVersionFromTitle(ui::Ui& ui, float* version, int panel) {
  ui::Value v;
  int status = ui.GetPanelAttr(panel, ui::PanelAttr::Title, &v);
  if (status < 0) return status;
  const std::string* title = std::get_if<std::string>(&v);
  if (title == nullptr) return ui::kErrBadValue;
  // The length test keeps size() - 4 from wrapping around on a short title, which is taken whole
  // instead.
  std::string tail = title->size() > 4 ? title->substr(title->size() - 4) : *title;
  // Leading text is skipped up to the first character that can start a number.
  std::size_t at = tail.find_first_of("0123456789+-.");
  if (at == std::string::npos) return 0;
  const char* first = tail.data() + at;
  if (*first == '+') ++first;  // from_chars takes no plus sign
  float value = 0;
  // from_chars ignores the locale and stops at the first character that does not fit: "2.2b" reads
  // as 2.2.
  auto [end, ec] = std::from_chars(first, tail.data() + tail.size(), value);
  // A lone "-" or "." fails to parse and leaves *version alone.
  if (ec == std::errc() && end != first) *version = value;
  return 0;
}

// Gathers what the menu code needs from the state. The sample is handed over by address, so the
// context is good only as long as the state lives.
int ApplyProgramState(ui::Ui& ui, State& state, int program_state) {
  shell::MenuContext ctx;
  ctx.main_panel = state.panels.panelHandle;
  ctx.mode = state.as_param.mode;
  ctx.if_type = state.iface.if_type;
  ctx.sample = &state.sample;
  return shell::SetMenuAttribute(ui, shell::QuendaMenuIds(), ctx, program_state,
                                 state.panels.menuHandle, state.panels.gToolbar);
}

int StartQuenda(ui::Ui& ui, State& state) { return StartQuenda(ui, state, res::QuendaUir()); }

int StartQuenda(ui::Ui& ui, State& state, const ui::Resource& resource) {
  // 1. The run-time: the panel resource and every callback it names.
  ui.RegisterResource(resource);
  // Must come before step 7, where StartSetup calls one of these callbacks.
  RegisterCallbacks(ui, state, resource);

  // 2. Panels, in their fixed order; any failure ends start-up without a message.
  Panels& p = state.panels;
  if (LoadAllPanels(ui, resource, p) < 0) return -1;

  // 3. Menu bar and toolbar.
  p.menuHandle = ui.PanelMenuBar(p.panelHandle);
  // Needs the menu bar handle fetched on the line before.
  p.gToolbar = shell::BuildToolbar(ui, shell::QuendaMenuIds(), p.panelHandle, p.menuHandle);

  // 4. The tabbed dialog and its tabbed measurement page.
  if (BuildDialogTabs(ui, p) < 0) return -1;

  // 5. Tooltips, then program state 0.
  shell::SetTipTools(ui, p.panelHandle, p.panelStart);
  // The status is not looked at; start-up goes on whatever it is.
  ApplyProgramState(ui, state, 0);

  // 6. Interface defaults.
  state.iface = Iface{};

  // 7. Main panel, parameter defaults, the parameters dialog.
  ui.DisplayPanel(p.panelHandle);
  // The defaults go in before StartSetup opens the dialog.
  InitParameters(state);
  StartSetup(ui, state);
  return 0;
}

int RunQuenda(ui::Ui& ui, State& state) {
  // After a failed start-up the event loop is not entered.
  if (StartQuenda(ui, state) < 0) return -1;
  ui.RunUserInterface();
  return 0;
}

// Without an open session the analyzer steps are skipped and only the panel and the loop are
// ended.
void CALLQUIT(ui::Ui& ui, State& state, int /*menu_bar*/, int /*item*/, int panel) {
  if (state.VAROX_open.load() == 1) {
    state.VAROX_open = 0;
    if (state.varox) driver::LeaveLocal(*state.varox, state.id);
    // Cleared only now, because LeaveLocal still needs the id.
    state.id = 0;
    ui.SetValue(state.panels.panelHandle, res::main_panel::kConnectionLed, 0);
  }
  // Comes after the LED is switched off, since the LED sits on the main panel.
  ui.DiscardPanel(panel);
  ui.QuitUserInterface(0);
}

}  // namespace measure
