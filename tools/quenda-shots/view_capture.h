#pragma once
// What a retrieval of one channel leaves for the view panel `panelView`: the plot item
// "u1" with a mains voltage (fundamental, fifth and seventh harmonic), its samples and the
// channel's signal frequency; and the view's switches set and raised as the operator sets
// them. Shared by the pictures and the front end's tests of the view.

#include <cmath>
#include <numbers>

#include "resources/quenda_uir.h"
#include "shell/ui/ui.h"
#include "state/state.h"

namespace view_capture {

struct Capture {
  float fs = 10000;       // Hz
  float f = 50;           // the channel's signal frequency, Hz
  int before = 500;       // samples before the trigger point
  int samples = 2000;
  double rms = 230;       // of the fundamental, V
};

/// The fundamental's amplitude; the harmonics are a tenth and a twentieth of it.
inline double Voltage(const Capture& c, double t) {
  const double w = 2 * std::numbers::pi * c.f * t;
  const double peak = c.rms * std::numbers::sqrt2;
  return peak * (std::sin(w) + 0.1 * std::cos(5 * w + 0.5) + 0.05 * std::sin(7 * w - 1.0));
}

/// Puts the capture into the retrieval and the view's item list, the item selected.
inline void Put(ui::Ui& ui, state::State& s, const Capture& c = {}) {
  namespace v = res::view;
  s.extended.scope_rate = c.fs;
  s.freqs[0] = c.f;
  state::PlotItem item;
  item.label = "u1";
  item.value = 0;
  item.window = {-c.before, c.samples - c.before - 1};
  item.offset = 0;
  item.received = c.samples;
  s.retrieval.new_lim[0] = item.window;
  s.retrieval.items = {item};
  s.retrieval.psamples.resize(static_cast<std::size_t>(c.samples));
  for (int i = 0; i < c.samples; ++i)
    s.retrieval.psamples[static_cast<std::size_t>(i)] =
        static_cast<float>(Voltage(c, (i - c.before) / static_cast<double>(c.fs)));
  const int view = s.panels.panelView;
  ui.ClearList(view, v::kItemList);
  ui.InsertItem(view, v::kItemList, -1, item.label, item.value);
  ui.SetActiveIndex(view, v::kItemList, 0);
}

/// What the view shows: the waveform, or the spectrum of all samples (phase or amplitude,
/// on a linear or logarithmic axis).
struct Shown {
  bool spectrum = false, phase = false, log = false;
};

/// Sets the view's switches and raises their callbacks as the operator's clicks do; the
/// item's callback result (0, or -1 when the view refused).
inline int Show(ui::Ui& ui, const state::State& s, Shown shown) {
  namespace v = res::view;
  const int view = s.panels.panelView;
  ui.DisplayPanel(view);
  ui.SetValue(view, v::kZeroCrossing, 0);
  ui.SetValue(view, v::kPhase, shown.phase ? 1 : 0);
  ui.CallCtrlCallback(view, v::kPhase, ui::Event::Commit, 0, 0);
  ui.SetValue(view, v::kLogScale, shown.log ? 1 : 0);
  ui.CallCtrlCallback(view, v::kLogScale, ui::Event::Commit, 0, 0);
  ui.SetValue(view, v::kSpectrum, shown.spectrum ? 1 : 0);
  ui.CallCtrlCallback(view, v::kSpectrum, ui::Event::Commit, 0, 0);
  return ui.CallCtrlCallback(view, v::kItemList, ui::Event::ValueChanged, 0, 0);
}

}  // namespace view_capture
