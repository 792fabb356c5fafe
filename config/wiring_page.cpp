/*
 * Turns a wiring choice into a new channel table and then into the choices that depend on it. Both
 * wiring callbacks end in WiringChanged, which reads the wiring controls, recomputes the table
 * held in the configuration, dims the second group's controls where the wiring calls for it and
 * refills the pair's synchronisation rings. The table has to be rebuilt before the rings, because
 * their items are derived from it.
 */
#include "config/wiring_page.h"

#include "config/channels.h"
#include "resources/quenda_uir.h"
#include "shell/ui/control_values.h"

namespace config {

namespace {

std::vector<int> NormalGroupControls(int g) {
  namespace n = res::meas_n;
  return {n::Coupl(g), n::Sync(g), n::Filt(g), n::Scpl(g),
          n::Href(g),  n::Trga(g), n::Trgp(g), n::Trgt(g)};
}

std::vector<int> H100GroupControls(int g) {
  namespace h = res::meas_h100;
  return {h::Coupl(g), h::Sync(g), h::Fdiv(g), h::Filt(g),
          h::Scpl(g),  h::Trga(g), h::Trgp(g), h::Trgt(g)};
}

/// A wiring choice changed on the normal (h100 = false) or order-99 page.
void WiringChanged(ui::Ui& ui, state::State& s, int panel, bool h100, bool second_pair) {
  state::ConfigState& c = s.config;
  const int wire1 = GetI(ui, panel, h100 ? res::meas_h100::kWire : res::meas_n::kWire);
  const int wire2 = GetI(ui, panel, h100 ? res::meas_h100::kWire2 : res::meas_n::kWire2);
  // The order-99 page has no Aron choice to read, so 0 goes into the table computation in its
  // place.
  const int aron1 = h100 ? 0 : GetI(ui, panel, res::meas_n::kAron);
  const int aron2 = h100 ? 0 : GetI(ui, panel, res::meas_n::kAron2);
  ComputeChannelTable(s.as_param.model, c.rchan_num, c.chan_num, wire1, aron1, wire2, aron2,
                      c.chnl);
  // Groups work in pairs: the first wiring choice governs group A and the one numbered after it,
  // the second choice governs C and its successor.
  const int first = second_pair ? state::kGroupC : state::kGroupA;
  const int second = first + 1;
  const int code = second_pair ? wire2 : wire1;
  Dim(ui, panel, h100 ? H100GroupControls(second) : NormalGroupControls(second),
      SingleGroupWiring(code));
  for (int g : {first, second}) {
    const int ring = h100 ? res::meas_h100::Sync(g) : res::meas_n::Sync(g);
    PrepareSync(ui, panel, ring, s.as_param.model, c.rchan_num, c.chnl, g);
  }
}

}  // namespace

int PrepareSync(ui::Ui& ui, int panel, int ring, int model, int rchan_num,
                const state::ChannelTable& table, int group) {
  FillRing(ui, panel, ring, SyncSources(model, rchan_num, table, group));
  return 0;
}

int PrepareEvalV8(ui::Ui& ui, int panel, int /*rchan_num*/, int count,
                  const state::ChannelTable& table) {
  const std::vector<Choice> items = TransientSources(count, table);
  // The source controls are numbered from 1, and one item list serves all eight.
  for (int k = 1; k <= 8; ++k) FillRing(ui, panel, res::trans_v8::Src(k), items);
  return 0;
}

int cbWiring(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int) {
  if (event == ui::Event::ValueChanged) {
    WiringChanged(ui, s, panel, false, control == res::meas_n::kWire2);
  }
  return 0;
}

int cbWiring100(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int) {
  if (event == ui::Event::ValueChanged || event == ui::Event::Commit) {
    WiringChanged(ui, s, panel, true, control == res::meas_h100::kWire2);
  }
  return 0;
}

int cbChanBox(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int) {
  if (event != ui::Event::ValueChanged && event != ui::Event::Commit) return 0;
  const int n = GetI(ui, panel, control, 1);
  // The box counts channels from 1 and the table from 0, so 3 reads record 2. The check keeps a
  // value such as 0 from indexing in front of the table.
  if (n < 1 || n > state::kDisplayChannels) return 0;
  const state::ChannelRecord& r = s.config.chnl[static_cast<std::size_t>(n - 1)];
  ui.ResetTextBox(panel, res::meas_n::kChannelText, r.description);
  ui.SetValue(panel, res::meas_n::kChannelGroup,
              std::string(r.group == state::kGroupA ? "Group A" : "Group B"));
  return 0;
}

}  // namespace config
