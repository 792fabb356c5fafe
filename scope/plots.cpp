/*
 * Shows, hides and clears the plot panels and rescales a strip chart on a mouse click. Showing and
 * hiding pick their panel through one helper, so they act on the same panel as long as `s.sample`
 * stays unchanged in between. A left click takes its limits from the stored records, where
 * `plot_num[i]` assigns column i of a record to a chart.
 */
#include "scope/plots.h"

#include <algorithm>
#include <limits>

#include "resources/quenda_uir.h"

namespace scope {
namespace {

int ShownPlot(const state::State& s) { return s.sample == 1 ? s.panels.panelView : s.panels.panelGraph; }

}  // namespace

void cbViewPlot(ui::Ui& ui, state::State& s) { ui.DisplayPanel(ShownPlot(s)); }
void cbHidePlot(ui::Ui& ui, state::State& s) { ui.HidePanel(ShownPlot(s)); }

void cbClearScr(ui::Ui& ui, state::State& s) {
  const int main = s.panels.panelHandle;
  ui.ResetTextBox(main, res::main_panel::kDataTable, "");
  ui.ResetTextBox(main, res::main_panel::kSpectrumTable, "");
  for (int plot = 1; plot <= 6; ++plot) ui.ClearStrip(s.panels.panelGraph, res::graph::Chart(plot));
}

int cbHideGraph(ui::Ui& ui, state::State& s, int, int, ui::Event event, int, int) {
  if (event == ui::Event::Commit) ui.HidePanel(s.panels.panelGraph);
  return 0;
}

int cbPanelClose(ui::Ui& ui, state::State&, int panel, int, ui::Event event, int, int) {
  if (event == ui::Event::Close) ui.HidePanel(panel);
  return 0;
}

int cbGraph(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int) {
  if (event != ui::Event::LeftClick && event != ui::Event::RightClick) return 0;
  // The scan below runs over a copy, so records added meanwhile cannot disturb it.
  const std::deque<std::vector<double>> rows = s.graph_buf.With([](const auto& b) { return b; });
  if (rows.size() < 2) return -1;
  int g = 0;
  for (int plot = 1; plot <= 6; ++plot)
    if (res::graph::Chart(plot) == control) g = plot;
  if (event == ui::Event::RightClick) {
    ui.SetAxisScaling(panel, control, false, true, 0, 0);
    ui.SetAttr(panel, control, ui::Attr::YLabel, std::string("Y scaling - automatic"));
    return 0;
  }
  // Starting from +inf and -inf lets the first value set both limits: 2, 5 and 3 give 2 to 5,
  // while no value at all leaves lo above hi.
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (std::size_t i = 0; i < s.plot_num.size(); ++i) {
    if (s.plot_num[i] != g) continue;
    for (const std::vector<double>& row : rows)
      if (i < row.size()) {
        lo = std::min(lo, row[i]);
        hi = std::max(hi, row[i]);
      }
  }
  // A chart without values keeps its scaling.
  if (lo > hi) return 0;
  ui.SetAxisScaling(panel, control, false, false, lo, hi);
  ui.SetAttr(panel, control, ui::Attr::YLabel, std::string("Y scaling - manual"));
  return 0;
}

}  // namespace scope
