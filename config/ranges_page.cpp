/*
 * Keeps the range rings in step with the sensor, clamp and auto-range controls of the ranges page.
 * Each active handler derives the measuring channel from the control's id and from that the ring
 * in the same row. cbShunt and cbUsensor refill the ring on ValueChanged from a list held in
 * s.config, and cbClamp on Commit from a nominal current. The auto-range switches only dim a ring
 * and leave its items alone.
 */
#include "config/ranges_page.h"

#include "config/ranges.h"
#include "resources/quenda_uir.h"
#include "shell/ui/control_values.h"

namespace config {

namespace {

/// Measuring channel k of a per-channel row control on the ranges page.
int RangesChannel(int control) { return (control - res::ranges::RowBase(1)) / 20 + 1; }

/// An auto-range switch dims its range choice while it is on.
int AutoRange(ui::Ui& ui, int panel, int control, ui::Event event, int (*range)(int)) {
  // The switch value is used directly as the dimmed state; `range` selects the current or the
  // voltage ring.
  if (event == ui::Event::Commit) {
    ui.SetAttr(panel, range(RangesChannel(control)), ui::Attr::Dimmed, GetI(ui, panel, control));
  }
  return 0;
}

}  // namespace

int DecodeRanges(ui::Ui& ui, int panel, int ring, int channel_index, const std::string& list,
                 const std::string& unit, const std::string& small_unit) {
  FillRing(ui, panel, ring, DecodeRangeList(list, channel_index, unit, small_unit));
  return 0;
}

int cbShunt(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int) {
  if (event != ui::Event::ValueChanged) return 0;
  // Rows lie 20 ids apart, so a control 45 above the base of row 1 gives 45 / 20 + 1 = channel 3.
  const int k = RangesChannel(control);
  const int choice = GetI(ui, panel, control);
  const std::string id = GetS(ui, panel, res::ranges::SensorId(k));
  const RangeUnits u = CurrentUnits(choice, id);
  // Choice 1 takes the external list, 2 the HF list, and any other value falls back to the
  // internal one.
  const std::string& list = choice == 1   ? s.config.iranges_ext
                            : choice == 2 ? s.config.iranges_hf
                                          : s.config.iranges_int;
  // Channels count from 1 but the list's lines from 0, hence k - 1.
  DecodeRanges(ui, panel, res::ranges::CurrentRange(k), k - 1, list, u.unit, u.small_unit);
  // The sensor id matters for the external sensor only, so its field is dimmed for the other
  // choices.
  ui.SetAttr(panel, res::ranges::SensorId(k), ui::Attr::Dimmed, choice == 1 ? 0 : 1);
  return 0;
}

int cbUsensor(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int) {
  if (event != ui::Event::ValueChanged) return 0;
  const int k = RangesChannel(control);
  const std::string& list = GetI(ui, panel, control) == 1 ? s.config.uranges_ext : s.config.uranges;
  DecodeRanges(ui, panel, res::ranges::VoltageRange(k), k - 1, list, " V", " mV");
  return 0;
}

int cbAutoRangeI(ui::Ui& ui, state::State&, int panel, int control, ui::Event event, int, int) {
  return AutoRange(ui, panel, control, event, res::ranges::CurrentRange);
}

int cbAutoRangeU(ui::Ui& ui, state::State&, int panel, int control, ui::Event event, int, int) {
  return AutoRange(ui, panel, control, event, res::ranges::VoltageRange);
}

int cbClamp(ui::Ui& ui, state::State&, int panel, int control, ui::Event event, int, int) {
  if (event != ui::Event::Commit) return 0;
  const int k = RangesChannel(control);
  // Stays 0 if the read does not deliver a value, which makes all six ranges zero.
  double nominal = 0;
  ui.GetDouble(panel, control, &nominal);
  // This is the ring cbShunt fills too, so whichever handler ran last determines its items.
  FillRing(ui, panel, res::ranges::CurrentRange(k), ClampRanges(nominal));
  return 0;
}

// Ignores every event; it gives the cbRanges entry in DialogHandlers a function to point to.
int cbRanges(ui::Ui&, state::State&, int, int, ui::Event, int, int) { return 0; }

}  // namespace config
