/*
 * Runs the log-file options page, as a tab of a dialog already open or with a dialog opened just
 * for it. cbOptions shows the page's own OK and Cancel and notes in options_alone whether it had
 * to open the dialog. Both buttons end in EndOptionsAlone, which uses that flag to decide whether
 * the dialog closes too. OK copies the layout into as_param first; Cancel leaves as_param as it
 * was.
 */
#include "config/options_page.h"

#include "config/page_alone.h"
#include "resources/quenda_uir.h"
#include "shell/ui/control_values.h"

namespace config {

namespace {

/// Ends the options page shown on its own: its buttons go, and so does the dialog it
/// brought up.
void EndOptionsAlone(ui::Ui& ui, state::State& s, int panel) {
  ui.SetAttrOnList(panel, {res::param::kOk, res::param::kCancel}, ui::Attr::Visible, 0);
  if (s.config.options_alone) {
    s.config.options_alone = 0;
    ui.RemovePopup(s.panels.panelPar2);
  }
}

}  // namespace

void TakeFileLayout(ui::Ui& ui, int panel, state::AsParam& a) {
  namespace p = res::param;
  a.copy_mode = GetI(ui, panel, p::kCopyMode);
  a.header_line = GetI(ui, panel, p::kHeaderLine);
  a.date_time_cols = GetI(ui, panel, p::kDateTimeCols);
  a.separator = GetI(ui, panel, p::kSeparator);
  a.decimal_point = GetI(ui, panel, p::kDecimalPoint);
  a.lines_per_file = GetI(ui, panel, p::kLinesPerFile);
}

int cbOptions(ui::Ui& ui, state::State& s) {
  const int page = s.panels.panelParam;
  // Read before ShowPageAlone, which installs the popup: read afterwards, the dialog would look
  // already open and OK would not close it.
  const auto view = ui.ViewPanel(s.panels.panelPar2);
  const bool dialog_open = view && view->popup;
  // On failure neither the flag nor the buttons have been touched.
  if (ShowPageAlone(ui, s, page) < 0) return -1;
  s.config.options_alone = dialog_open ? 0 : 1;
  ui.SetAttrOnList(page, {res::param::kOk, res::param::kCancel}, ui::Attr::Visible, 1);
  return 0;
}

int cbLen(ui::Ui&, state::State&, int, int, ui::Event, int, int) { return 0; }

int cbParam_OK(ui::Ui& ui, state::State& s, int panel, int, ui::Event event, int, int) {
  if (event != ui::Event::Commit) return 0;
  TakeFileLayout(ui, panel, s.as_param);
  EndOptionsAlone(ui, s, panel);
  return 0;
}

int cbParam_Cancel(ui::Ui& ui, state::State& s, int panel, int, ui::Event event, int, int) {
  if (event == ui::Event::Commit) EndOptionsAlone(ui, s, panel);
  return 0;
}

}  // namespace config
