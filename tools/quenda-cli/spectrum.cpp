#include "tools/quenda-cli/spectrum.h"

#include <cstdio>
#include <string>
#include <utility>

#include "resources/quenda_uir.h"
#include "scope/view.h"
#include "tools/quenda-cli/samples_reader.h"

namespace cli {
namespace {

namespace v = res::view;

/// "WHAT A Hz THEN B Hz", the numbers in their shortest exact form.
std::string FormatBounds(const std::string& what, double a, const char* then, double b) {
  char text[160];
  std::snprintf(text, sizeof text, "%s %.10g Hz %s %.10g Hz", what.c_str(), a, then, b);
  return text;
}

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
  // The view's bound fields hold 0 to half the sampling frequency and take a value
  // beyond that as their limit; a bound given beyond it is said to be moved, and bounds
  // the wrong way round are refused as the view refuses them, before any limit is
  // applied.
  const double half = samples.scope_rate / 2.0;
  double from = o.from, to = o.to.value_or(half);
  if (periods) {
    if (from > to) return p.Fail(FormatBounds("Wrong selection of frequency bounds: --from", from, "is above --to", to));
    for (auto [name, bound] : {std::pair{"--from", &from}, std::pair{"--to", &to}}) {
      if (*bound > half) {
        std::fprintf(stderr, "%s\n", FormatBounds(std::string("quenda-cli: ") + name, *bound,
                                                     "is above half the sampling frequency; taken as", half).c_str());
        *bound = half;
      }
    }
  }
  if (ui.UserSelectItem(view, v::kItemList, index) < 0 || ui.UserClick(view, v::kSpectrum) < 0 ||
      ui.UserSetValue(view, v::kZeroCrossing, periods ? 1 : 0) < 0)
    return p.Fail("the view refused the spectrum");
  if (periods &&
      (ui.UserSetValue(view, v::kPeriods, o.periods) < 0 ||
       ui.UserSetValue(view, v::kUpperBound, to) < 0 || ui.UserSetValue(view, v::kLowerBound, from) < 0 ||
       ui.UserSetValue(view, v::kNaturalSpacing, o.natural ? 1 : 0) < 0))
    return p.Fail("the view refused the periods analysis");
  // What the recalculate button raises, with the item's result.
  if (ui.CallCtrlCallback(view, v::kItemList, ui::Event::ValueChanged, 0, 0) < 0) return kFailed;
  return Export(p, file);
}

}  // namespace cli
