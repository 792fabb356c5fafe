#pragma once
// The run's plot panel and the view panel: showing, hiding, clearing, and the Y scaling
// of a strip chart by mouse click.

#include "shell/ui/ui.h"
#include "state/state.h"

namespace scope {

void cbViewPlot(ui::Ui& ui, state::State& s);
void cbHidePlot(ui::Ui& ui, state::State& s);
void cbClearScr(ui::Ui& ui, state::State& s);
int cbHideGraph(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int);
/// Panel callbacks of panelGraph and panelView: the close event hides the panel.
int cbPanelClose(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int);
/// Left click: manual Y scaling over the values of the chart's plot; right click:
/// automatic. -1 with fewer than two stored records.
int cbGraph(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int);

}  // namespace scope
