/*
 * Rebuilds the pages for the analyzer just found. LoadCustomSettings empties the lists, fills them
 * from the parsed replies and the per-model data, shows the groups that exist and puts held
 * choices back. Only then does it derive what depends on those choices: the channel table, the
 * ranges and the synchronisation sources. It takes the model, the channel count and the range
 * lists from the state and the sensor lines from the start panel, so all of these must be in place
 * before the call.
 */
#include "discovery/panels.h"

#include <charconv>

#include "config/channels.h"
#include "config/ranges_page.h"
#include "config/wiring_page.h"
#include "resources/quenda_uir.h"
#include "shell/ui/control_values.h"

namespace discovery {
namespace {

namespace mn = res::meas_n;
namespace mh = res::meas_h100;
namespace mt = res::meas_t;
namespace rg = res::ranges;

void Fill(ui::Ui& ui, int panel, int control, const std::vector<ListItem>& items) {
  ui.ClearList(panel, control);
  for (const ListItem& i : items) ui.InsertItem(panel, control, -1, i.label, i.value);
}

// The cast makes the shift work on unsigned bits, and the shift binds tighter than the mask. `b`
// has to lie within 0..31.
bool Bit(std::int32_t word, int b) { return (static_cast<std::uint32_t>(word) >> b & 1u) != 0; }

/// Per-model data of the panels.
struct ModelData {
  // Copied to the configuration's `chan_num`, from which the channel table and the transient
  // sources are worked out.
  int chan_num;
  std::vector<ListItem> voltage_sensors;
  std::vector<ListItem> current_sensors;  // VARO4: "Isensor" only with a clamp
  // An empty second list leaves the second source ring without items, since the ring is cleared
  // beforehand.
  std::vector<ListItem> sources_a, sources_b;
  float base_rate;     // Hz; 0 leaves the rate held as it is
  bool memory_size;    // the scope dialog's memory field is set
  bool fixed_signals;  // scope signal boxes dimmed at current and voltage on, power off
};

// The tables are built once and shared, so callers get a reference. A model that is neither VARO8
// nor VARO4 gets the VARO1 data.
const ModelData& DataOf(int model) {
  // The values follow the order of the members, so a new member has to be entered at the same
  // place in all three tables.
  static const ModelData varo1{1,
                               {{0, "U-U*"}},
                               {{0, "I-I*"}, {1, "Shunt input"}},
                               {{5, "i"}, {6, "u"}, {7, "p"}, {1, "i*i"}, {3, "u*u"}},
                               {},
                               0.0f,
                               false,
                               false};
  static const ModelData varo4{14,
                               {{0, "U-U*"}},
                               {{0, "I-I*"}, {1, "Isensor"}},
                               {{5, "i"}, {6, "u"}, {7, "p"}},
                               {{5, "i"}, {6, "u"}, {7, "p"}},
                               49340.0f,
                               true,
                               false};
  static const ModelData varo8{17,
                               {{0, "U-U*"}, {1, "Usensor"}},
                               {{0, "I-I*"}, {1, "Isensor"}, {2, "Ihf"}},
                               {{5, "i"}, {6, "u"}},
                               {{5, "i"}, {6, "u"}},
                               3000000.0f,
                               true,
                               true};
  return model == state::kModelVaro8 ? varo8 : model == state::kModelVaro4 ? varo4 : varo1;
}

std::vector<int> RangesRow(int k) {
  // The controls of a row are numbered on from its base: eleven of them for channels 1 to 4, ten
  // for the others.
  std::vector<int> ids;
  const int last = k <= 4 ? 10 : 9;  // clamp choices exist for channels 1 to 4
  for (int c = 0; c <= last; ++c) ids.push_back(rg::RowBase(k) + c);
  return ids;
}

std::vector<int> TransV8Row(int k) {
  std::vector<int> ids;
  for (int c = 0; c <= 7; ++c) ids.push_back(res::trans_v8::RowBase(k) + c);
  return ids;
}

/// Shows the per-group controls of the normal and order-99 pages for the model found.
void LayOutGroups(ui::Ui& ui, const state::State& s, int n, bool v8) {
  const int pn = s.panels.panelMeasN, ph = s.panels.panelMeasH100;
  // Group 0 is there for every model, group 1 from two channels on, groups 2 and 3 on a VARO8 with
  // more than four. A VARO8 with four channels therefore shows two groups and one with six shows
  // four.
  auto present = [&](int g) { return g == 0 || (g == 1 && n > 1) || (g >= 2 && v8 && n > 4); };
  for (int g = 0; g < 4; ++g) {
    const bool on = present(g);
    for (int c : {mn::GroupLabel(g), mn::Sync(g), mn::Filt(g), mn::Scpl(g), mn::Href(g)})
      Show(ui, pn, c, on);
    for (int c : {mn::Trga(g), mn::Trgp(g), mn::Trgt(g)}) Show(ui, pn, c, on && v8);
    for (int c : {mh::GroupLabel(g), mh::Sync(g), mh::Fdiv(g)}) Show(ui, ph, c, on);
    for (int c : {mh::Filt(g), mh::Scpl(g), mh::Trga(g), mh::Trgp(g), mh::Trgt(g)})
      Show(ui, ph, c, on && v8);
    // Coupling controls are handled for the first two groups alone, and a VARO8 hides these too.
    if (g < 2) {
      Show(ui, pn, mn::Coupl(g), on && !v8);
      Show(ui, ph, mh::Coupl(g), on && !v8);
    }
  }
  const bool second_pair = v8 && n > 4;
  for (int c : {mn::kWire2, mn::kAron2}) Show(ui, pn, c, second_pair);
  Show(ui, ph, mh::kWire2, second_pair);
  Show(ui, s.panels.panelMeasT, mt::GroupLabel(1), n > 1);
}

/// Puts the choices held in the records back after their items were rebuilt.
void RestoreChoices(ui::Ui& ui, const state::State& s) {
  const state::MeasParam0& m = s.config.meas_param0;
  const state::MeasParamH100& h = s.config.meas_paramH100;
  const int pn = s.panels.panelMeasN, ph = s.panels.panelMeasH100;
  ui.SetValue(pn, mn::Coupl(0), m.coupl_a);
  ui.SetValue(pn, mn::Coupl(1), m.coupl_b);
  ui.SetValue(pn, mn::Filt(0), m.filt_a);
  ui.SetValue(pn, mn::Filt(1), m.filt_b);
  ui.SetValue(pn, mn::kWire, m.wire);
  ui.SetValue(pn, mn::kAron, m.aron);
  ui.SetValue(ph, mh::Coupl(0), h.coupl_a);
  ui.SetValue(ph, mh::Coupl(1), h.coupl_b);
  ui.SetValue(ph, mh::kWire, h.wire);
}

}  // namespace

std::vector<ListItem> ParseListReply(const std::string& reply) {
  std::vector<ListItem> items;
  // The first character is the opening quote and is skipped. A quoted 0,Off;1,60 Hz; gives the
  // items 0 "Off" and 1 "60 Hz". What follows the last semicolon, such as the closing quote, is
  // dropped.
  std::size_t pos = reply.empty() ? 0 : 1;
  for (;;) {
    const std::size_t end = reply.find(';', pos);
    if (end == std::string::npos) break;
    const std::string_view item(reply.data() + pos, end - pos);
    pos = end + 1;
    const std::size_t comma = item.find(',');
    // An entry without a comma is left out and the rest of the list is still read.
    if (comma == std::string_view::npos) continue;
    ListItem li;
    const char* first = item.data();
    const char* last = item.data() + comma;
    while (first < last && *first == ' ') ++first;
    // from_chars does not skip blanks itself, hence the loop above. The number must reach exactly
    // to the comma: "1x,Off" and an entry with nothing before its comma are both left out.
    const auto [ptr, ec] = std::from_chars(first, last, li.value);
    if (ec != std::errc() || ptr != last) continue;
    // The view points into the reply, so the label is copied to outlive it.
    li.label = std::string(item.substr(comma + 1));
    items.push_back(std::move(li));
  }
  return items;
}

// The number beside each label is its bit in the option word. It also becomes the value of the
// list item, by which the item is found again when it is checked.
const std::vector<OptionEntry>& OptionEntries(int model) {
  static const std::vector<OptionEntry> varo1 = {
      {"COM A Interface", 0},   {"COM B Interface", 1},
      {"Printer Interface", 2}, {"IEEE488 Interface", 3},
      {"Memory Card", 4},       {"Process signal", 6},
      {"Flicker", 8},           {"Harm100", 9},
      {"Transient", 10},        {"Extended memory", 11},
      {"Channel U 500kHz", 12}, {"Channel U mod. range", 13},
      {"Channel I 500kHz", 14}, {"Channel I mod. range", 15}};
  static const std::vector<OptionEntry> varo4 = {
      {"COM A Interface", 0},   {"COM B Interface", 1},  {"Printer Interface", 2},
      {"IEEE488 Interface", 3}, {"Memory Card", 4},      {"Floppy disk", 5},
      {"Process signal 1", 6},  {"Process signal 2", 7}, {"Flicker", 8},
      {"Harm100", 9},           {"Transient", 10},       {"Extended memory", 11},
      {"Linked values", 16}};
  static const std::vector<OptionEntry> varo8 = [] {
    // Copies the VARO4 list, which is declared above and therefore already built when this runs.
    std::vector<OptionEntry> v = varo4;
    v.push_back({"CE-Harm", 17});
    return v;
  }();
  return model == state::kModelVaro8 ? varo8 : model == state::kModelVaro4 ? varo4 : varo1;
}

// The mode number is not the option bit: bit 17 stands for mode 1. An option word of 1280, bits 8
// and 10, gives "Norm", "Flicker" and "Trans." with the values 0, 2 and 4.
std::vector<ListItem> MeasuringModes(std::int32_t options) {
  std::vector<ListItem> modes = {{0, "Norm"}};
  static const struct {
    int bit, mode;
    const char* label;
  } kOptional[] = {{8, 2, "Flicker"}, {9, 3, "Harm100"}, {10, 4, "Trans."}, {17, 1, "CE-Harm"}};
  for (const auto& m : kOptional)
    if (Bit(options, m.bit)) modes.push_back({m.mode, m.label});
  return modes;
}

void LoadCustomSettings(ui::Ui& ui, state::State& s, int n, std::int32_t options,
                        const std::string& filters, const std::string& couplings,
                        const std::string& wiring_a, const std::string& wiring_b) {
  const state::Panels& P = s.panels;
  state::ConfigState& c = s.config;
  const int model = s.as_param.model;
  const bool v8 = model == state::kModelVaro8;
  const ModelData& md = DataOf(model);
  // The count drives the numbers of rows and controls below, so it is held within the channels the
  // panels have.
  n = std::clamp(n, 1, state::kMaxChannels);

  // Step triggers and the remote lock mean nothing to a project run by the VEDRA.
  const bool direct = s.iface.if_type != state::kIfLogger;
  for (int id : {res::param::kCopyMode, res::param::kLen, res::param::kStepCaption})
    Show(ui, P.panelParam, id, direct);

  const int pn = P.panelMeasN, pt = P.panelMeasT, ph = P.panelMeasH100, pr = P.panelRanges;
  const int pst = P.panelStart;
  // The lists of all groups are emptied, even of those not filled below, so a smaller analyzer
  // does not keep the items of a larger one found earlier.
  for (int g = 0; g < 4; ++g) ui.ClearList(pn, mn::Filt(g));
  for (int g = 0; g < 2; ++g) {
    for (int id : {mn::Coupl(g)}) ui.ClearList(pn, id);
    for (int id : {mt::Filt(g), mt::Coupl(g), mt::Src(g)}) ui.ClearList(pt, id);
    ui.ClearList(ph, mh::Coupl(g));
  }
  for (int id : {mn::kWire, mn::kWire2}) ui.ClearList(pn, id);
  ui.ClearList(pt, mt::kWire);
  for (int id : {mh::kWire, mh::kWire2}) ui.ClearList(ph, id);
  ui.ClearList(pst, res::start::kOptions);

  for (int k = 1; k <= state::kMaxChannels; ++k) {
    ui.ClearList(pr, rg::CurrentSensor(k));
    ui.ClearList(pr, rg::VoltageSensor(k));
    // Rows beyond the channel count are hidden and the others shown again, which undoes an earlier
    // discovery with fewer channels.
    ui.SetAttrOnList(pr, RangesRow(k), ui::Attr::Visible, k <= n ? 1 : 0);
    // The VARO8 transient page offers four channels, whatever the analyzer has.
    ui.SetAttrOnList(P.panelTransV8, TransV8Row(k), ui::Attr::Visible, k <= 4 ? 1 : 0);
  }

  const std::vector<ListItem> filter = ParseListReply(filters);
  const std::vector<ListItem> coupling = ParseListReply(couplings);
  Fill(ui, pn, mn::Filt(0), filter);
  Fill(ui, pt, mt::Filt(0), filter);
  Fill(ui, pn, mn::Coupl(0), coupling);
  Fill(ui, pt, mt::Coupl(0), coupling);
  Fill(ui, ph, mh::Coupl(0), coupling);
  // With a single channel there is neither a second group nor a wiring to choose, so those rings
  // stay empty.
  if (n > 1) {
    Fill(ui, pn, mn::Filt(1), filter);
    Fill(ui, pt, mt::Filt(1), filter);
    Fill(ui, pn, mn::Coupl(1), coupling);
    Fill(ui, pt, mt::Coupl(1), coupling);
    Fill(ui, ph, mh::Coupl(1), coupling);
    const std::vector<ListItem> wa = ParseListReply(wiring_a);
    Fill(ui, pn, mn::kWire, wa);
    Fill(ui, pt, mt::kWire, wa);
    Fill(ui, ph, mh::kWire, wa);
  }
  // More than four channels bring the third and fourth groups and a second wiring choice; the
  // transient page has no part in this.
  if (n > 4) {
    Fill(ui, pn, mn::Filt(2), filter);
    Fill(ui, pn, mn::Filt(3), filter);
    const std::vector<ListItem> wb = ParseListReply(wiring_b);
    Fill(ui, pn, mn::kWire2, wb);
    Fill(ui, ph, mh::kWire2, wb);
  }
  LayOutGroups(ui, s, n, v8);

  // Scope dialog and per-model constants.
  const int psc = P.panelScope;
  namespace sc = res::scope;
  // The signal boxes are freed first, because an earlier VARO8 may have left them dimmed; a model
  // with fixed signals dims them again below.
  ui.SetAttrOnList(psc, {sc::kCurrent, sc::kVoltage, sc::kPower}, ui::Attr::Dimmed, 0);
  c.chan_num = md.chan_num;
  if (md.base_rate != 0.0f) s.extended.base_rate = md.base_rate;
  if (md.memory_size) ui.SetValue(psc, sc::kMemorySize, 4194304);
  if (md.fixed_signals) {
    ui.SetAttrOnList(psc, {sc::kCurrent, sc::kVoltage, sc::kPower}, ui::Attr::Dimmed, 1);
    ui.SetValue(psc, sc::kCurrent, 1);
    ui.SetValue(psc, sc::kVoltage, 1);
    ui.SetValue(psc, sc::kPower, 0);
  }
  Fill(ui, pt, mt::Src(0), md.sources_a);
  if (!md.sources_b.empty()) Fill(ui, pt, mt::Src(1), md.sources_b);

  for (int k = 1; k <= n; ++k) {
    Fill(ui, pr, rg::VoltageSensor(k), md.voltage_sensors);
    std::string line;
    if (model != state::kModelVaro1) {
      // The lines of the text box count from 0 and the channels from 1. The text serves as the
      // sensor's identification and, for a VARO4, in the clamp test below.
      ui.GetLine(pst, res::start::kSensors, k - 1, &line);
      ui.SetValue(pr, rg::SensorId(k), line);
    }
    if (model == state::kModelVaro4) {
      ui.InsertItem(pr, rg::CurrentSensor(k), -1, md.current_sensors[0].label, 0);
      // A VARO4 channel whose sensor line says "No clamp" gets the first item alone. That item is
      // then set and the ring's handler called outright, so that what depends on the sensor
      // follows.
      if (line.find("No clamp") == std::string::npos) {
        ui.InsertItem(pr, rg::CurrentSensor(k), -1, md.current_sensors[1].label, 1);
      } else {
        ui.SetValue(pr, rg::CurrentSensor(k), 0);
        ui.CallCtrlCallback(pr, rg::CurrentSensor(k), ui::Event::ValueChanged, 0, 0);
      }
    } else {
      Fill(ui, pr, rg::CurrentSensor(k), md.current_sensors);
    }
  }
  // This has to come before the channel table is computed, which reads the wiring and Aron
  // controls set here.
  if (model != state::kModelVaro1) RestoreChoices(ui, s);
  if (v8) {
    config::ComputeChannelTable(model, c.rchan_num, c.chan_num, GetI(ui, pn, mn::kWire),
                                GetI(ui, pn, mn::kAron), GetI(ui, pn, mn::kWire2),
                                GetI(ui, pn, mn::kAron2), c.chnl);
    // The transient sources are taken from the table, so it must have been recomputed just before.
    config::PrepareEvalV8(ui, P.panelTransV8, c.rchan_num, c.chan_num, c.chnl);
  }

  // A second pass over the channels, because the current ranges depend on the sensor choice made
  // in the first.
  for (int k = 1; k <= n; ++k) {
    config::DecodeRanges(ui, pr, rg::VoltageRange(k), k - 1, c.uranges, " V", " mV");
    ui.SetActiveIndex(pr, rg::VoltageRange(k), 5);
    // Value 0, the "I-I*" item, takes the internal range list and dims the sensor's
    // identification.
    const int sensor = GetI(ui, pr, rg::CurrentSensor(k));
    ui.SetAttr(pr, rg::SensorId(k), ui::Attr::Dimmed, sensor == 0 ? 1 : 0);
    config::DecodeRanges(ui, pr, rg::CurrentRange(k), k - 1,
                         sensor == 0 ? c.iranges_int : c.iranges_ext, " A", " mA");
  }

  const int pio = P.panelIO;
  // The counts and both group switches start from zero, as the loop below only adds to the counts
  // and sets switches on.
  c.ai_number = 0;
  c.di_number = 0;
  ui.SetValue(pio, res::io::kGroup1, 0);
  ui.SetValue(pio, res::io::kGroup2, 0);
  const int pm = P.panelMeas;
  const std::vector<OptionEntry>& entries = OptionEntries(model);
  for (std::size_t i = 0; i < entries.size(); ++i)
    ui.InsertItem(pst, res::start::kOptions, -1, entries[i].label, entries[i].bit);
  for (int b = 0; b <= 17; ++b) {
    int index = -1;
    // Bits without an entry in this model's list are passed over; for the others the check mark
    // follows the option bit.
    if (ui.IndexOfValue(pst, res::start::kOptions, b, &index) >= 0 && index >= 0)
      ui.CheckItem(pst, res::start::kOptions, index, Bit(options, b));
    // Process-signal inputs count even where the model's list has no entry for them.
    if ((b == 6 || b == 7) && Bit(options, b)) {
      // Each process-signal option brings one digital and four analog inputs: with bits 6 and 7
      // both set the counts are 2 and 8.
      ui.SetValue(pio, b == 6 ? res::io::kGroup1 : res::io::kGroup2, 1);
      c.di_number += 1;
      c.ai_number += 4;
    }
  }
  Fill(ui, pm, res::meas::kMode, MeasuringModes(options));
  // Mode pages by tab index: a mode the analyzer cannot measure has no tab, and of the
  // two transient pages only the model's own is there.
  static const struct { int bit, tab; } kModeTabs[] = {{17, 1}, {8, 2}, {9, 3}, {10, 4}, {10, 5}};
  for (const auto& t : kModeTabs) {
    // Tabs 1 to 3 serve all models. For option bit 10 a VARO8 shows tab 5 and hides tab 4, and the
    // other models do the reverse.
    const bool own = t.tab < 4 || (t.tab == 5) == v8;
    ui.SetTabPageVisible(pm, res::meas::kTab, t.tab, Bit(options, t.bit) && own);
  }

  // This has to follow the channel table, from which the sources come. Hidden groups are refilled
  // too, so their rings hold nothing from an earlier analyzer.
  for (int g = 0; g < 4; ++g) {
    config::PrepareSync(ui, pn, mn::Sync(g), model, n, c.chnl, g);
    config::PrepareSync(ui, ph, mh::Sync(g), model, n, c.chnl, g);
  }
  // The handlers run last, when the switches and the input counts have their final values.
  ui.CallCtrlCallback(pio, res::io::kGroup1, ui::Event::Commit, 0, 0);
  ui.CallCtrlCallback(pio, res::io::kGroup2, ui::Event::Commit, 0, 0);
}

}  // namespace discovery
