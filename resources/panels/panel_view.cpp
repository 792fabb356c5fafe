/*
 * Builds the window for waveforms and spectra: a signal list on the left, the graph beside it and
 * four lines of options below the graph. It opens in the waveform view, so the controls that serve
 * the spectrum start hidden. The main graph and the phase graph take exactly the same rectangle,
 * so they are meant to be shown in turn.
 */
#include "resources/panels/build.h"
#include "resources/panels/panels.h"
#include "resources/quenda_uir.h"

namespace res::panels {

using namespace res::build;

ui::PanelDef PanelView() {
  namespace c = res::view;
  auto p = Panel(kPanelView, "panelView", "Waveforms and spectra", 1000, 600);
  p.callback = "cbPanelView";
  // The captions of the list and the graph stand above them, so both start one caption height
  // below the margin.
  const int top = kMargin + kCaptionHeight;
  constexpr int kGraphLeft = 164, kGraphW = 1000 - kGraphLeft - kMargin, kGraphH = 438;
  // The option rows end where the signal list does.
  constexpr int kRows = kMargin + kCaptionHeight + kGraphH + kMargin;
  // The Rows place the controls, which are built at 0, 0, and start at the graph's left edge, one
  // kRow apart.
  Row r1{kRows, kGraphLeft};
  Row r2{kRows + kRow, kGraphLeft};
  Row r3{kRows + 2 * kRow, kGraphLeft};
  Row r4{kRows + 3 * kRow, kGraphLeft};
  // Entries are evaluated from left to right, which fixes the order within a line. Hidden controls
  // pass through their Row as well, so they have places of their own and can be shown later
  // without moving their neighbours.
  p.controls = {
      List(c::kItemList, "Signals", top, kMargin, 140, kRows + 3 * kRow + kHeight - top,
           "cbSignal"),
      // The view names what it draws here: "Waveform" or "Amplitude spectrum".
      Graph(c::kGraph, "Waveform", top, kGraphLeft, kGraphW, kGraphH),
      // Shown instead of the main graph when the phase is chosen.
      Hidden(Graph(c::kPhaseGraph, "Phase spectrum", top, kGraphLeft, kGraphW, kGraphH)),

      r1(Switch(c::kSpectrum, "View", 0, 0, 0, "Waveform", "Spectrum", 0, "cbFFT")),
      Hidden(r1(Switch(c::kPhase, "Graph", 0, 0, 0, "Amplitude", "Phase", 0, "cbSpectrum"))),
      Hidden(r1(Switch(c::kLogScale, "Y axis", 0, 0, 0, "Linear", "Log", 0, "cbScaling"))),
      Hidden(r1(Button(c::kRecalculate, "Recalculate", 0, 0, 0, "cbRecal"))),

      Indicator(r2(Real(c::kFrequency, "Signal frequency / Hz", 0, 0, 90, 50.0, 3))),
      Indicator(r2(Real(c::kResolution, "dt / s", 0, 0, 110, 0.0, 6))),
      Hidden(Indicator(r2(Int(c::kProgress, "Computed / %", 0, 0, 50, 0, 0, 100)))),

      Hidden(r3(Check(c::kZeroCrossing, "Whole periods from the first zero crossing", 0, 0, 0,
                      1, "cbZeroCrossing"))),
      Hidden(r3(Int(c::kPeriods, "Periods", 0, 0, 60, 10, 1, 100000, "cbPeriods"))),
      Hidden(Indicator(r3(Real(c::kLineSpacing, "Line spacing / Hz", 0, 0, 80, 5.0, 3)))),

      Hidden(r4(Real(c::kLowerBound, "From / Hz", 0, 0, 90, 0.0, 1))),
      Hidden(r4(Real(c::kUpperBound, "To / Hz", 0, 0, 90, 1000.0, 1))),
      Hidden(r4(Check(c::kNaturalSpacing, "Lines at the window's spacing", 0, 0, 0, 0))),
  };
  return p;
}

}  // namespace res::panels
