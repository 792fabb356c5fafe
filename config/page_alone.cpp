#include "config/page_alone.h"

#include "resources/quenda_uir.h"

namespace config {

namespace {

/// Index of `page` among the dialog's tab pages, -1 when it is not one of them.
int DialogTabOf(ui::Ui& ui, const state::State& s, int page) {
  const auto tab = ui.ViewControl(s.panels.panelPar2, res::par2::kTab);
  if (!tab) return -1;
  for (std::size_t i = 0; i < tab->tab_pages.size(); ++i) {
    if (tab->tab_pages[i] == page) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

int ShowPageAlone(ui::Ui& ui, state::State& s, int page) {
  // The page is a tab of the dialog, so a popup of its own would be a modal window
  // nobody sees.
  const int tab = DialogTabOf(ui, s, page);
  if (tab < 0) return -1;
  const int dialog = s.panels.panelPar2;
  const auto view = ui.ViewPanel(dialog);
  if (view && !view->popup) ui.InstallPopup(dialog);
  ui.SetTabPageDimmed(dialog, res::par2::kTab, tab, false);
  ui.SetActiveTabPage(dialog, res::par2::kTab, tab);
  return tab;
}

int cbMeasureP(ui::Ui& ui, state::State& s) {
  return ShowPageAlone(ui, s, s.panels.panelMeas) < 0 ? -1 : 0;
}

int CALLIO(ui::Ui& ui, state::State& s) {
  return ShowPageAlone(ui, s, s.panels.panelIO) < 0 ? -1 : 0;
}

}  // namespace config
