/*
 * Builds the scope dialog, in which the user sets the number of recorded cycles and picks current,
 * voltage and power as sampled signals. Sampling rate, recording time and memory size are
 * indicators between the two. The three signal switches start on.
 */
#include "resources/panels/build.h"
#include "resources/panels/panels.h"
#include "resources/quenda_uir.h"

namespace res::panels {

using namespace res::build;

ui::PanelDef PanelScope() {
  namespace c = res::scope;
  auto p = Panel(kPanelScope, "panelScope", "Parameters of the VARO scope", 380, 300);
  // The first four lines share this edge, set by one of the longest captions; the signal switches
  // below have positions of their own.
  const int x = kMargin + CaptionWidth("Sampling rate / Hz");
  p.controls = {
      // Relabelled "Minimum division" in transient mode.
      Int(c::kMultiplier, "Recorded cycles", kMargin, x, 100, 1, 1, 100000, "cbRecCycl"),
      Indicator(Real(c::kScopeRate, "Sampling rate / Hz", kMargin + kRow, x, 100, 0.0, 1)),
      Indicator(Real(c::kRecordTime, "Recording time / s", kMargin + 2 * kRow, x, 100, 0.0,
                     4)),
      Indicator(Int(c::kMemorySize, "Memory size", kMargin + 3 * kRow, x, 100, 4194304, 0,
                    1 << 30)),
      Frame(c::kSignalsCaption, "Sampled signals", 132, kMargin, 380 - 2 * kMargin, 96),
      Check(c::kCurrent, "Current", 158, kMargin + 10, 0, 1, "cbRecI"),
      Check(c::kVoltage, "Voltage", 158, 130, 0, 1, "cbRecU"),
      Check(c::kPower, "Power", 158, 250, 0, 1, "cbRecP"),
      CornerButton(c::kOk, "OK", p, 1, "cbRecOK"),
      CornerButton(c::kCancel, "Cancel", p, 0, "cbRecCancel"),
  };
  return p;
}

}  // namespace res::panels
