/*
 * Builds the normal-mode page: cycle, averaging, wiring and a channel lookup on top, then four
 * group frames in a two-by-two grid. The channel number has a callback, and the text box beside it
 * is an indicator for that channel's description. The controls for channels 5-8 and the trigger
 * fields start hidden.
 */
#include <string>

#include "resources/panels/build.h"
#include "resources/panels/panels.h"
#include "resources/quenda_uir.h"

namespace res::panels {

using namespace res::build;

ui::PanelDef PanelMeasN() {
  namespace c = res::meas_n;
  auto p = Panel(kPanelMeasN, "panelMeasN", "Normal", kModePageWidth, kModePageHeight);
  // Both wiring rings and the cycle field start here, so the longer wiring caption decides the
  // offset.
  const int x = kMargin + CaptionWidth("Wiring 5-8");
  p.controls = {
      Real(c::kCycle, "Cycle / s", kMargin, x, 80, 0.5, 2),
      Int(c::kAver, "Averaging", kMargin, 300 + CaptionWidth("Averaging"), 60, 1, 1, 999),
      Ring(c::kWire, "Wiring 1-4", 40, x, 170, {}, "cbWiring"),
      Check(c::kAron, "Linked channels", 40, 300, 0, 0),
      Hidden(Ring(c::kWire2, "Wiring 5-8", 68, x, 170, {}, "cbWiring")),
      Hidden(Check(c::kAron2, "Linked channels 5-8", 68, 300, 0, 0)),
      Int(c::kChannel, "Channel", kMargin, 470 + CaptionWidth("Channel"), 50, 1, 1, 17,
          "cbChanBox"),
      Label(c::kChannelGroup, "Group A", kMargin, 600, 100),
      Indicator(TextBox(c::kChannelText, "Channel description", 40 + kCaptionHeight, 470,
                        kModePageWidth - 470 - kMargin, 44)),
  };
  // Groups A and B (channels 1 to 4) on the first line, C and D (VARO8) below.
  const int frame_w = (kModePageWidth - 2 * kMargin - kSpacing) / 2;
  for (int g = 0; g < 4; ++g) {
    // The second line starts at 116 + 146 = 262 and its 140 high frame ends at 402, which leaves 6
    // of the page's 408. A taller frame or a larger pitch would run off the page.
    const int top = 116 + (g / 2) * 146;
    const int left = kMargin + (g % 2) * (frame_w + kSpacing);
    const bool v8_group = g >= 2;
    // Groups A and B name separate callbacks, so a change of sync source can be handled per group.
    const char* sync_cb = g == 0 ? "cbSync_A" : g == 1 ? "cbSync_B" : "";
    const int lx = left + 10 + CaptionWidth("Coupling");
    const int rx = left + 180 + CaptionWidth("TRGA");
    // Ring values are independent of the item order: in the sync ring "U" is the first item and
    // carries 2, while "L" is the last and carries 0.
    std::vector<ui::ControlDef> group = {
        Frame(c::GroupLabel(g), GroupName(g), top, left, frame_w, 140),
        Ring(c::Coupl(g), "Coupling", top + 26, lx, 96, {}),
        Ring(c::Sync(g), "Sync", top + 54, lx, 96,
             Items({{"U", 2}, {"I", 3}, {"X", 4}, {"E", 5}, {"L", 0}}), sync_cb),
        Ring(c::Filt(g), "Filter", top + 82, lx, 96, {}),
        Int(c::Scpl(g), "SCPL", top + 110, lx, 60, 0, 0, 99),
        Int(c::Href(g), "HREF", top + 26, rx, 60, 0, 0, 99),
        Hidden(Int(c::Trga(g), "TRGA", top + 54, rx, 60, 0, 0, 99)),
        Hidden(Int(c::Trgp(g), "TRGP", top + 82, rx, 60, 0, 0, 99)),
        Hidden(Int(c::Trgt(g), "TRGT", top + 110, rx, 60, 0, 0, 99)),
    };
    Append(p, std::move(group), !v8_group);
  }
  return p;
}

}  // namespace res::panels
