/*
 * Attaches fixed help texts to controls on two panels. SetTipTools walks one table, picks the
 * panel handle for each entry and sets the text as the control's tooltip attribute. A failure does
 * not stop the walk, so the remaining controls are still tried.
 */
#include "menus/tooltips.h"

#include "resources/quenda_uir.h"

namespace menus {
namespace {

// The table is constant while the panel handles arrive as arguments, so an entry names its panel
// by role and SetTipTools resolves it.
enum class On { Start, Main };

struct Tip {
  On panel;
  int control;
  const char* text;
};

// One text for the three range controls, so that their wording cannot drift apart.
constexpr const char* kRangeTip =
    "Here you are able to set the ranges for the list signals (harmonics, variables).\n"
    "Use the fields FROM and TO to set the limits";

const Tip kTips[] = {
    {On::Start, res::start::kDirect,
     "Starting the measurement using a direct connection PC to VARO.\n"
     "Please use an interface type OEM Appl. and a baudrate 115200 for the\n"
     "communication over a serial or USB link"},
    {On::Start, res::start::kDeviceList, "There is the list of VARO devices connected to PC"},
    {On::Start, res::start::kLogger,
     "Configurating and starting the measurement with a data-logging to the VEDRA"},
    {On::Main, res::main_panel::kSignalList,
     "This is the list of values to be logged.\n"
     "Checked items will be plotted. The number of plot windows can be chosen with a "
     "right mouse button"},
    {On::Main, res::main_panel::kAvailableList,
     "This is the list of values available in the chosen measuring mode.\n"
     "The measuring channel can be chosen with a right mousw button"},
    {On::Main, res::main_panel::kOrderFrom, kRangeTip},
    {On::Main, res::main_panel::kOrderTo, kRangeTip},
    {On::Main, res::main_panel::kRangeCaption, kRangeTip},
    {On::Main, res::main_panel::kCommandLine,
     "This is the commando which will be sent to a measuring instrument"},
    {On::Main, res::main_panel::kDataTable,
     "This is table for the data received from a measuring instrument"},
};

}  // namespace

int SetTipTools(ui::Ui& ui, int main_panel, int start_panel) {
  int result = 0;
  for (const Tip& t : kTips) {
    int panel = t.panel == On::Start ? start_panel : main_panel;
    int status = ui.SetAttr(panel, t.control, ui::Attr::Tooltip, std::string(t.text));
    // Keeps only the first failure: statuses 0, -3, -5 give -3.
    if (status < 0 && result == 0) result = status;
  }
  return result;
}

}  // namespace menus
