#include "tools/quenda-cli/spectrum.h"

#include "resources/quenda_uir.h"
#include "scope/view.h"
#include "tools/quenda-cli/samples_reader.h"

namespace cli {
namespace {

namespace v = res::view;

/// The spectrum file the program's export writes, made in memory: the caller writes it
/// once, where it belongs.
int Export(Program& p, std::string* file) {
  *file = scope::SpectrumFileText(p.ui, p.s, "", p.s.panels.panelHandle, res::main_panel::kSpectrumTable);
  return kDone;
}

}  // namespace

int Spectrum(Program& p, const SpectrumOptions& o, std::string* file) {
  SamplesFile samples;
  if (const std::string why = ReadSamplesFile(o.samples, &samples); !why.empty())
    return p.Fail(o.samples + ": " + why);
  const auto& items = samples.retrieval.items;
  int index = -1;
  std::string names;
  for (std::size_t j = 0; j < items.size(); ++j) {
    if (items[j].label == o.item) index = static_cast<int>(j);
    names += (j ? ", " : "") + items[j].label;
  }
  if (index < 0) return p.Fail(o.samples + " holds no item " + o.item + " (its items: " + names + ")");
  if (p.Start() != kDone) return kFailed;
  // No analyzer is needed: the parameters dialog of the start is cancelled.
  if (p.ui.UserClick(p.s.panels.panelPar2, res::par2::kCancel) < 0)
    return p.Fail("the parameters dialog did not close");

  // The records a retrieval of these samples leaves, and the log-file settings the
  // samples were written with, which the spectrum file follows too.
  state::State& s = p.s;
  s.retrieval = std::move(samples.retrieval);
  s.extended.scope_rate = samples.scope_rate;
  s.as_param.separator = static_cast<unsigned char>(samples.separator);
  s.as_param.decimal_point = samples.decimal_point ? 1 : 0;
  const int k = scope::ChannelOf(o.item);
  if (k >= 1 && k <= static_cast<int>(s.freqs.size())) s.freqs[k - 1] = static_cast<float>(o.frequency);

  const int view = s.panels.panelView;
  ui::Ui& ui = p.ui;
  ui.ClearList(view, v::kItemList);
  for (const state::PlotItem& item : s.retrieval.items) ui.InsertItem(view, v::kItemList, -1, item.label, item.value);
  ui.DisplayPanel(view);
  const bool periods = o.periods > 0;
  if (ui.UserSelectItem(view, v::kItemList, index) < 0 || ui.UserClick(view, v::kSpectrum) < 0 ||
      ui.UserSetValue(view, v::kZeroCrossing, periods ? 1 : 0) < 0)
    return p.Fail("the view refused the spectrum");
  if (periods &&
      (ui.UserSetValue(view, v::kPeriods, o.periods) < 0 ||
       ui.UserSetValue(view, v::kUpperBound, o.to.value_or(samples.scope_rate / 2.0)) < 0 ||
       ui.UserSetValue(view, v::kLowerBound, o.from) < 0 ||
       ui.UserSetValue(view, v::kNaturalSpacing, o.natural ? 1 : 0) < 0))
    return p.Fail("the view refused the periods analysis");
  // What the recalculate button raises, with the item's result.
  if (ui.CallCtrlCallback(view, v::kItemList, ui::Event::ValueChanged, 0, 0) < 0) return kFailed;
  return Export(p, file);
}

}  // namespace cli
