/*
 * Builds the ranges page as a table with one heading line and eight channels of two lines each. A
 * channel's sensor, automatic switch, range and scale stand in the same columns on both lines,
 * current above voltage. The automatic switches start on, so the range rings start dimmed. Three
 * helpers supply the ring contents, pairing each text with its value as a number.
 */
#include <string>

#include "resources/panels/build.h"
#include "resources/panels/panels.h"
#include "resources/quenda_uir.h"

namespace res::panels {

using namespace res::build;

namespace {

// The page's starting contents, kept until an analyzer has been explored.
std::vector<ui::RingItem> CurrentRanges() {
  // The text may use another unit than the value: the first item reads in mA but carries 0.1, in
  // amperes like the rest.
  return {{"100.000000 mA", 0.1}, {"1.000000 A", 1.0}, {"5.000000 A", 5.0},
          {"10.000000 A", 10.0}, {"20.000000 A", 20.0}};
}
std::vector<ui::RingItem> VoltageRanges() {
  return {{"30.000000 V", 30.0}, {"100.000000 V", 100.0}, {"300.000000 V", 300.0},
          {"1000.000000 V", 1000.0}};
}
std::vector<ui::RingItem> ClampCurrents() {
  std::vector<ui::RingItem> items;
  // Text and value come from the same number, so 200 gives "200 A" with 200.0.
  for (int n : {5, 10, 20, 40, 100, 200, 400, 1000, 2000})
    items.push_back({std::to_string(n) + " A", static_cast<double>(n)});
  return items;
}

}  // namespace

ui::PanelDef PanelRanges() {
  namespace c = res::ranges;
  auto p = Panel(kPanelRanges, "panelRanges", "Ranges", kPageWidth, kPageHeight);
  // Columns; each channel takes two lines: current, then voltage.
  constexpr int kName = kMargin, kSensor = 92, kAuto = 212, kRange = 282, kScale = 434,
                kExtra = 526;
  constexpr int kFirst = 34, kPitch = 56;
  p.controls = {
      Label(c::kHeadSensors, "Input", kMargin, kSensor),
      Label(c::kHeadAuto, "Auto", kMargin, kAuto),
      Label(c::kHeadRanges, "Range", kMargin, kRange),
      Label(c::kHeadScales, "Scale", kMargin, kScale),
      Label(c::kHeadClamp, "Clamp / sensor identification", kMargin, kExtra),
  };
  for (int k = 1; k <= 8; ++k) {
    // Channel 3 starts at 34 + 56 * 2 = 146 with its voltage line at 170; channel 8 reaches 426
    // and 450, still inside the page height of 500.
    const int top = kFirst + kPitch * (k - 1);
    std::vector<ui::ControlDef> row = {
        Label(c::ChannelLabel(k), "Channel " + std::to_string(k), top, kName, 72),
        Ring(c::CurrentSensor(k), "", top, kSensor, 108, Items({{"I-I*", 0}}), "cbShunt"),
        Check(c::CurrentAuto(k), "I", top, kAuto, 0, 1, "cbAutoRangeI"),
        Dimmed(Ring(c::CurrentRange(k), "", top, kRange, 140, CurrentRanges())),
        Real(c::CurrentScale(k), "", top, kScale, 80, 1.0, 4),
        Ring(c::VoltageSensor(k), "", top + 24, kSensor, 108, Items({{"U-U*", 0}}),
             "cbUsensor"),
        Check(c::VoltageAuto(k), "U", top + 24, kAuto, 0, 1, "cbAutoRangeU"),
        Dimmed(Ring(c::VoltageRange(k), "", top + 24, kRange, 140, VoltageRanges())),
        Real(c::VoltageScale(k), "", top + 24, kScale, 80, 1.0, 4),
        Dimmed(Indicator(Text(c::SensorId(k), "", top + 24, kExtra, 222, ""))),
    };
    // Clamp rings exist for channels 1-4, each with its own callback such as "cbClamp3". The ring
    // uses the current line of the last column, above the sensor identification.
    if (k <= 4)
      row.push_back(Ring(c::Clamp(k), "", top, kExtra, 100, ClampCurrents(),
                         "cbClamp" + std::to_string(k)));
    Append(p, std::move(row), k <= 4);
  }
  return p;
}

}  // namespace res::panels
