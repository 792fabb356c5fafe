/*
 * Builds the CE harmonics mode page from two frames stacked in one column, the evaluation time in
 * hours, minutes and seconds above and three whole-number evaluation settings below.
 */
#include "resources/panels/build.h"
#include "resources/panels/panels.h"
#include "resources/quenda_uir.h"

namespace res::panels {

using namespace res::build;

ui::PanelDef PanelMeasH() {
  namespace c = res::meas_h;
  auto p = Panel(kPanelMeasH, "panelMeasH", "CE harmonics", kModePageWidth, kModePageHeight);
  // One left edge serves both frames, so it leaves room for the longest caption of the two.
  const int x = kMargin + 10 + CaptionWidth("Evaluation");
  p.controls = {
      Frame(c::kFrameTime, "Evaluation time", kMargin, kMargin, 300, 124),
      Int(c::kHours, "Hours", kMargin + 28, x, 60, 0, 0, 999),
      Int(c::kMinutes, "Minutes", kMargin + 56, x, 60, 0, 0, 59),
      Int(c::kSeconds, "Seconds", kMargin + 84, x, 60, 0, 0, 59),
      Frame(c::kFrameEvaluation, "Evaluation", 150, kMargin, 300, 124),
      Int(c::kEdit, "Edition", 178, x, 60, 0, 0, 99),
      Int(c::kEval, "Evaluation", 206, x, 60, 0, 0, 99),
      Int(c::kSmoo, "Smoothing", 234, x, 60, 0, 0, 99),
  };
  return p;
}

}  // namespace res::panels
