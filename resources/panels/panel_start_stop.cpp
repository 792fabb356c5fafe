/*
 * Builds the start/stop page: limits by duration and by date and time on the left, gated logging
 * on four digital inputs on the right. The three switches that govern dimmed fields start off. The
 * fixed controls go in first; two nested loops then add the start and stop conditions as columns
 * of the same shape, with ids from separate function pairs in res::start_stop.
 */
#include <string>

#include "resources/panels/build.h"
#include "resources/panels/panels.h"
#include "resources/quenda_uir.h"

namespace res::panels {

using namespace res::build;

ui::PanelDef PanelStartStop() {
  namespace c = res::start_stop;
  auto p = Panel(kPanelStartStop, "panelStartStop", "Start/Stop", kPageWidth, kPageHeight);
  constexpr int kLimitsW = 340;
  // The gate frame starts one gap after the limits frame and takes the rest of the page width.
  constexpr int kGateLeft = kMargin + kLimitsW + kSpacing;
  constexpr int kGateW = kPageWidth - kGateLeft - kMargin;
  // The duration, date and time fields share this edge, which leaves room for the longest caption
  // among them.
  const int x = kMargin + 10 + CaptionWidth("Duration (h:m:s)");
  p.controls = {
      Frame(c::kFrameLimits, "Run limits", kMargin, kMargin, kLimitsW, 260),
      Check(c::kDurationSwitch, "Limit the duration of a run", 38, kMargin + 10, 0, 0,
            "cbAutostop"),
      Dimmed(Text(c::kDuration, "Duration (h:m:s)", 66, x, 90, "00:00:10")),
      Check(c::kDateSwitch, "Limit the run by date and time", 104, kMargin + 10, 0, 0,
            "cbFlagStartStop"),
      Dimmed(Text(c::kStartDate, "Start date", 132, x, 90, "")),
      Dimmed(Text(c::kStartTime, "Start time", 160, x, 90, "")),
      Dimmed(Text(c::kStopDate, "Stop date", 188, x, 90, "")),
      Dimmed(Text(c::kStopTime, "Stop time", 216, x, 90, "")),
      Check(c::kSupport, "Start and stop by the analyzer's support", 288, kMargin + 10, 0, 0,
            "cbSupport"),

      Frame(c::kFrameGate, "Gated logging on digital inputs", kMargin, kGateLeft, kGateW,
            260),
      Check(c::kConditions, "Start and stop by digital inputs", 38, kGateLeft + 10, 0, 0,
            "cbCondition"),
      Dimmed(Label(c::kStartLabel, "Start condition", 70, kGateLeft + 10, 160)),
      Dimmed(Label(c::kStopLabel, "Stop condition", 70, kGateLeft + 200, 160)),
      Dimmed(Check(c::kHold, "Log while the start condition holds", 222, kGateLeft + 10, 0,
                   0)),
  };
  // One column per condition: input 1, then operator and input for inputs 2 to 4.
  for (int side = 0; side < 2; ++side) {
    // The offsets match the two captions above the columns: side 0 starts at kGateLeft + 10 and
    // side 1 at kGateLeft + 200.
    const int left = kGateLeft + 10 + side * 190;
    for (int n = 1; n <= 4; ++n) {
      const int top = 98 + kRow * (n - 1);
      const std::string di = "DI" + std::to_string(n);
      // The stop column's callbacks end in "_2", so input 3 names cbDI3 in the start column and
      // cbDI3_2 in the stop column.
      const std::string suffix = side == 0 ? "" : "_2";
      const int input = side == 0 ? c::StartInput(n) : c::StopInput(n);
      p.controls.push_back(
          Dimmed(Check(input, di, top, left + 72, 0, 0, "cbDI" + std::to_string(n) + suffix)));
      // Input 1 has nothing before it to combine with, so operators begin at n = 2. Each stands
      // left of its input, and the input keeps the same offset of 72 in the first row, so the
      // boxes stay aligned.
      if (n > 1) {
        const int op = side == 0 ? c::StartOperator(n) : c::StopOperator(n);
        p.controls.push_back(
            Dimmed(Ring(op, "", top, left, 60, Items({{"AND", 0}, {"OR", 1}}))));
      }
    }
  }
  return p;
}

}  // namespace res::panels
