/*
 * Fetches recorded samples for the channel and signal pairs ticked in the retrieval dialog and
 * passes them to the view, the data table and the samples file. SetFromTill and PreparePlotPanel
 * prepare the dialog from `s.wbuf`, so its windows and signal mask must be set first, as
 * ShowRetrieval does. RetrieveSamples turns the dialog's fields into windows per channel, those
 * into one query with a parallel list of plot items, and the reply into `psamples`. Query pieces,
 * items and samples share one order: an item finds its data by the summed counts of the pieces
 * before it.
 */
#include "scope/retrieval.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "config/catalogue.h"
#include "config/text_format.h"
#include "resources/quenda_uir.h"
#include "scope/analyzer_io.h"
#include "scope/capture.h"
#include "scope/samples_file.h"
#include "scope/scope_params.h"
#include "scope/transfer.h"
#include "shell/ui/control_values.h"
#include "state/byte_image.h"

namespace scope {
namespace {

namespace d = res::davail;
namespace mp = res::main_panel;

// One signal the dialog can offer: `bit` is tested against `wbuf.signal_mask`, `label` is shown
// and begins the plot item's name, and `code` is the number sent in the WAVE query. A mask of 9,
// for instance, offers "is" with code 1 and "i" with code 4.
struct SignalKind {
  int bit;
  const char* label;
  int code;
};
constexpr SignalKind kKinds[] = {{1, "is", 1}, {2, "us", 2}, {4, "ps", 3},
                                 {8, "i", 4},  {16, "u", 5}, {32, "p", 6}};

bool Retrievable(const state::ChannelRecord& c) { return c.used && c.kind != state::kKindSum; }

/// Group B's fields serve the channels of groups B and D.
bool GroupB(const state::ChannelRecord& c) {
  return c.group == state::kGroupB || c.group == state::kGroupD;
}

// The step setting is read from the menu's check mark; a value that is not an int counts as off.
bool StepOn(ui::Ui& ui, const state::State& s) {
  ui::Value v = 0;
  ui.GetMenuAttr(s.panels.menuHandle, res::menu::kStep, ui::MenuAttr::Checked, &v);
  return std::get_if<int>(&v) && std::get<int>(v);
}

std::string Seconds(double v) { return config::FixedSix(v); }

/// The windows of the display channels, from the dialog's time fields. False when one
/// is refused (reported).
bool ReadWindows(ui::Ui& ui, state::State& s) {
  const int p = s.panels.panelDAvail;
  const double rate = s.extended.scope_rate;
  state::Retrieval& r = s.retrieval;
  const int chan_num = std::clamp(s.config.chan_num, 1, state::kDisplayChannels);
  // Clearing all windows first keeps a channel skipped below from carrying the window of an
  // earlier retrieval.
  for (int i = 0; i < state::kDisplayChannels; ++i) r.new_lim[i] = {};
  for (int i = 0; i < chan_num; ++i) {
    const state::ChannelRecord& c = s.config.chnl[i];
    // The first channel is always offered.
    if (i > 0 && !Retrievable(c)) continue;
    const bool b = GroupB(c);
    double start = 0, stop = 0;
    ui.GetDouble(p, b ? d::kStartB : d::kStartA, &start);
    ui.GetDouble(p, b ? d::kStopB : d::kStopA, &stop);
    // Seconds become sample indexes counted from time 0, cut toward zero: at 1000 samples per
    // second, -0.0105 s gives -10, not -11.
    const auto a = static_cast<std::int32_t>(std::trunc(start * rate));
    const auto z = static_cast<std::int32_t>(std::trunc(stop * rate));
    const char* title = b ? "GROUP B" : "GROUP A";
    // The test is on indexes, not times, so two different times on the same sample are refused
    // too: 0.0101 s and 0.0109 s at 1000 per second both give 10.
    if (a >= z) {
      ui.MessagePopup(title, "Select a bigger <stop> then <start> value!");
      return false;
    }
    // `held` has one window per group, 0 for A and 1 for B; it limits the choice only once
    // `held_known` is set.
    const state::SampleWindow& held = r.held[b ? 1 : 0];
    if (r.held_known && (a < held.start || z > held.stop)) {
      ui.MessagePopup(title, "The VARO holds the samples from " + Seconds(held.start / rate) +
                                 " s to " + Seconds(held.stop / rate) +
                                 " s only.\nSelect a window inside them!");
      return false;
    }
    r.new_lim[i] = {a, z};
  }
  return true;
}

/// The plot items and the query of the checked pairs; the total sample count.
std::int64_t BuildItems(ui::Ui& ui, state::State& s, std::string* query) {
  const int p = s.panels.panelDAvail;
  state::Retrieval& r = s.retrieval;
  r.items.clear();
  int channels = 0, signals = 0;
  ui.ItemCount(p, d::kChannelList, &channels);
  ui.ItemCount(p, d::kSignalList, &signals);
  std::int64_t total = 0;
  char piece[96];
  for (int k = 0; k < channels; ++k) {
    bool checked = false;
    ui.IsItemChecked(p, d::kChannelList, k, &checked);
    if (!checked) continue;
    int channel = 0;
    ui::Value v;
    ui.ItemValue(p, d::kChannelList, k, &v);
    // A value that is not an int leaves `channel` at 0, which the range check below skips.
    if (auto* n = std::get_if<int>(&v)) channel = *n;
    if (channel < 1 || channel > state::kDisplayChannels) continue;
    // The analyzer and the view know a channel by its number, which differs from the
    // list position once a channel is left out of the list.
    const state::SampleWindow w = r.new_lim[channel - 1];
    for (int j = 0; j < signals; ++j) {
      bool on = false;
      ui.IsItemChecked(p, d::kSignalList, j, &on);
      if (!on) continue;
      std::string label;
      ui::Value code = 0;
      ui.ItemLabel(p, d::kSignalList, j, &label);
      ui.ItemValue(p, d::kSignalList, j, &code);
      state::PlotItem item;
      // The name joins signal and channel number, as in "us2", while `value` keeps the channel
      // index from 0, which RetrieveSamples compares with its own loop index.
      item.label = label + std::to_string(channel);
      item.value = channel - 1;
      item.window = w;
      // Position of the item's first sample in the joint reply: items of 100 and 50 samples get
      // offsets 0 and 100, and the total becomes 150.
      item.offset = total;
      // Channel 2, code 4 and window -10 to 20 give "WAVE2? 4,(-10:20);". Even with four
      // 11-character numbers the text needs 55 characters, so `piece` has room.
      std::snprintf(piece, sizeof piece, "WAVE%i? %i,(%i:%i);", channel,
                    std::get_if<int>(&code) ? std::get<int>(code) : 0, w.start, w.stop);
      *query += piece;
      total += w.count();
      r.items.push_back(std::move(item));
    }
  }
  return total;
}

// Ends the exchange with the command that fits mode and model. RetrieveSamples calls it whether or
// not the query could be sent.
void Release(state::State& s) {
  const bool transient = s.as_param.mode == config::kModeTransient;
  if (!transient) {
    Send(s, "FRZ OFF;GTL\n");
  } else if (s.as_param.model == state::kModelVaro8) {
    Send(s, "TCTL 0\n");
  } else {
    Send(s, "GTL\n");
  }
}

/// The samples of the query's reply into `psamples`; each item learns how many of its
/// own arrived. Nothing of a cancelled transfer is kept.
void Transfer(ui::Ui& ui, state::State& s, std::int64_t total) {
  state::Retrieval& r = s.retrieval;
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(total) * 4);
  // The transfer runs under a longer timeout; the shorter one must be back in place before Release
  // sends its command.
  s.varox->VAROX_setTimeout(s.id, 30000);
  const TransferResult t = ReadSamples(ui, s, raw.data(), static_cast<std::int64_t>(raw.size()));
  s.varox->VAROX_setTimeout(s.id, 1000);
  // A sample is 4 bytes and the division drops an incomplete last one: 4002 bytes give 1000
  // samples. A cancelled transfer counts as 0, so every item ends up removed below.
  const std::int64_t samples = t.cancelled ? 0 : t.bytes / 4;
  r.psamples.resize(static_cast<std::size_t>(samples));
  for (std::int64_t k = 0; k < samples; ++k) {
    const std::uint32_t w = state::LittleWord(raw.data() + 4 * k);
    // The word's bits are copied unchanged into the sample; an assignment would convert the
    // integer's numeric value instead.
    std::memcpy(&r.psamples[static_cast<std::size_t>(k)], &w, 4);
  }
  // With 120 samples received, items of 100 at offsets 0, 100 and 200 get 100, 20 and 0. Offsets
  // stay valid after the empty items are erased, because `psamples` itself is not compacted.
  for (state::PlotItem& item : r.items)
    item.received = std::clamp<std::int64_t>(samples - item.offset, 0, item.window.count());
  if (!t.cancelled && samples < total) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "Unable to read the samples from the VARO\n%lld of %lld samples received (error %d)",
                  static_cast<long long>(samples), static_cast<long long>(total), t.status);
    ui.MessagePopup("Error", text);
  }
  // Items with nothing received are not shown: their samples would be made up.
  std::erase_if(r.items, [](const state::PlotItem& item) { return item.received == 0; });
}

}  // namespace

void PreparePlotPanel(ui::Ui& ui, state::State& s, int chan_num, int rchan_num) {
  const int p = s.panels.panelDAvail;
  ui.ClearList(p, d::kSignalList);
  ui.ClearList(p, d::kChannelList);
  ui.InsertItem(p, d::kChannelList, -1, "1", 1);
  ui.CheckItem(p, d::kChannelList, 0, true);
  if (rchan_num != 1) {
    // Further channels are listed unchecked, with the channel number as item value: if channel 2
    // is a sum, channel 3 sits at list index 1 but still carries 3.
    for (int i = 1; i < std::min(chan_num, state::kDisplayChannels); ++i)
      if (Retrievable(s.config.chnl[i]))
        ui.InsertItem(p, d::kChannelList, -1, std::to_string(i + 1), i + 1);
  }
  ui.CallCtrlCallback(p, d::kChannelList, ui::Event::Commit, 0, 0);
  int added = 0;
  for (const SignalKind& k : kKinds) {
    if ((s.wbuf.signal_mask & k.bit) == 0) continue;
    ui.InsertItem(p, d::kSignalList, -1, k.label, k.code);
    // `added` counts only the signals listed, so it matches the list index even when kinds are
    // left out: mask 40 puts "i" at 0 and "p" at 1.
    ui.CheckItem(p, d::kSignalList, added++, true);
  }
  if (added == 0) ui.MessagePopup("ERROR", "No signals");
}

void SetFromTill(ui::Ui& ui, state::State& s) {
  const int p = s.panels.panelDAvail;
  double lo[2], hi[2];
  if (s.as_param.mode == config::kModeTransient) {
    const double t = s.config.meas_paramTrans.rec, pre = s.config.meas_paramTrans.pre;
    // `pre` is the percentage of the recording that lies before time 0: 2 s with 25 gives -0.5 s
    // to 1.5 s, for both groups.
    lo[0] = lo[1] = -0.01 * pre * t;
    hi[0] = hi[1] = t * (1 - 0.01 * pre);
  } else {
    const double rate = s.extended.scope_rate;
    for (int g = 0; g < 2; ++g) {
      // Entries 0 and 1 are group A's limits in samples, 2 and 3 group B's. A rate of 0 gives an
      // empty range rather than a division by zero.
      lo[g] = rate > 0 ? s.wbuf.window[2 * g] / rate : 0.0;
      hi[g] = rate > 0 ? s.wbuf.window[2 * g + 1] / rate : 0.0;
    }
  }
  const int fields[2][2] = {{d::kStartA, d::kStopA}, {d::kStartB, d::kStopB}};
  const state::Retrieval& r = s.retrieval;
  const double rate = s.extended.scope_rate;
  for (int g = 0; g < 2; ++g) {
    for (int f : fields[g]) {
      // The fields' limits follow the settings; the narrower held range only affects the tooltip
      // and the check of the entered window.
      ui.SetAttr(p, f, ui::Attr::Min, lo[g]);
      ui.SetAttr(p, f, ui::Attr::Max, hi[g]);
    }
    // What the analyzer reported holding decides, where it says less than the settings
    // (a transient recording reports its own window).
    double from = lo[g], till = hi[g];
    if (r.held_known && rate > 0) {
      const double a = std::max(from, r.held[g].start / rate);
      const double z = std::min(till, r.held[g].stop / rate);
      // Settings of -0.5 to 1.5 s and held samples from -0.2 to 2 s leave -0.2 to 1.5 s. Where the
      // two do not overlap, the settings' range stands.
      if (a < z) from = a, till = z;
    }
    const std::string range = "From " + Seconds(from) + " s to " + Seconds(till) + " s";
    for (int f : fields[g]) ui.SetAttr(p, f, ui::Attr::Tooltip, range);
    // A window the operator set is kept while it lies inside; otherwise the whole one.
    // A logger project takes the fields as they stand.
    if (s.iface.if_type == state::kIfLogger) continue;
    double start = 0, stop = 0;
    ui.GetDouble(p, fields[g][0], &start);
    ui.GetDouble(p, fields[g][1], &stop);
    if (!(start < stop && start >= from && stop <= till)) {
      ui.SetValue(p, fields[g][0], from);
      ui.SetValue(p, fields[g][1], till);
    }
  }
  const int groups = ScopeWiring(s) != 0 ? 1 : 0;
  ui.SetAttrOnList(p, {d::kStartB, d::kStopB, d::kLabelB, d::kLabelB2}, ui::Attr::Visible, groups);
  ui.ClearList(s.panels.panelView, res::view::kItemList);
}

int RetrieveSamples(ui::Ui& ui, state::State& s) {
  const state::Panels& p = s.panels;
  const bool step = StepOn(ui, s);
  // Refusals return before the dialog is hidden and before anything is sent, so the operator can
  // correct the choice and commit again.
  if (!ReadWindows(ui, s)) return kChoiceRefused;
  std::string query;
  const std::int64_t total = BuildItems(ui, s, &query);
  state::Retrieval& r = s.retrieval;
  if (r.items.empty()) {
    ui.MessagePopup("Error", "Select a signal");
    return kChoiceRefused;
  }
  // A `memory_size` of 0 or less switches this check off.
  if (total > s.extended.memory_size && s.extended.memory_size > 0) {
    ui.MessagePopup("Error", "The selected windows hold " + std::to_string(total) +
                                 " samples, more than the scope memory of the VARO (" +
                                 std::to_string(s.extended.memory_size) +
                                 ").\nSelect shorter windows or fewer signals!");
    r.items.clear();
    return kChoiceRefused;
  }
  ui.HidePanel(p.panelDAvail);
  const int trigger = ui::GetI(ui, p.panelHandle, mp::kTrigger);
  if (step || trigger) ui.DisplayPanel(p.panelView);
  ui.DeletePlots(p.panelView, res::view::kGraph);
  // The last piece's ";" becomes the newline that ends the command. The query cannot be empty
  // here, since each item added a piece.
  query.back() = '\n';
  for (int i = 0; i < std::min(s.config.rchan_num, 4); ++i) {
    const bool retrieved = std::any_of(r.items.begin(), r.items.end(),
                                       [i](const state::PlotItem& it) { return it.value == i; });
    // From here the array holds a pair per channel instead of limits per group: 0 to the sample
    // count for a retrieved channel, 0 to 0 for the others.
    s.wbuf.window[2 * i] = 0;
    s.wbuf.window[2 * i + 1] = retrieved ? static_cast<std::int32_t>(r.new_lim[i].count()) : 0;
  }
  ui.SetWaitCursor(true);
  // Emptied before sending, so a failed command leaves no samples of the previous retrieval
  // behind.
  r.psamples.clear();
  if (Send(s, query) >= 0) {
    Transfer(ui, s, total);
  } else {
    ui.MessagePopup("Error", "Unable to set command: WAVE");
    r.items.clear();
  }
  Release(s);

  const int view = p.panelView;
  ui.ClearList(view, res::view::kItemList);
  for (const state::PlotItem& item : r.items) ui.InsertItem(view, res::view::kItemList, -1, item.label, item.value);
  const bool plot = !step || ui.ConfirmPopup("Data plot", "Would you like to plot data?") == 1;
  // With `sample` 0 the data is plotted even after a "no"; otherwise a "no" hides the view.
  if ((plot || s.sample == 0) && !r.items.empty()) {
    ui.SetActiveIndex(view, res::view::kItemList, 0);
    ui.CallCtrlCallback(view, res::view::kItemList, ui::Event::ValueChanged, 0, 0);
  } else if (!plot) {
    ui.HidePanel(view);
  }
  // The old table goes before the question below, so declining leaves it empty.
  if (s.sample == 1) ui.ResetTextBox(p.panelHandle, mp::kDataTable, "");
  const bool table =
      !step || ui.ConfirmPopup("Data table", "Would you like to place the values into the table?") == 1;
  if (table && s.sample == 1) FillDataTable(ui, s);
  if (s.as_param.data_file == 1 && !r.items.empty()) {
    // The table's label names the capture, except under the value trigger, where the
    // table goes on showing the run's values and the capture is named in its lines.
    ui::Value label;
    ui.GetAttr(p.panelHandle, mp::kDataTable, ui::Attr::Label, &label);
    const std::string* shown = std::get_if<std::string>(&label);
    const std::string first = trigger ? s.capture_text : shown ? *shown : std::string();
    WriteSamplesFile(ui::GetS(ui, p.panelHandle, mp::kFileName), first,
                     FormatOf(s.as_param), s.extended.scope_rate, r);
  }
  ui.SetWaitCursor(false);
  return 0;
}

void ShowRetrieval(ui::Ui& ui, state::State& s, int) {
  const state::Extended& e = s.extended;
  const double c = ScopeCycle(s);
  s.wbuf.signal_mask = e.signal_mask;
  // At 1000 samples per second, a record time of 1 s and a cycle of 0.25 s, the window runs from
  // -750 to 200.
  const auto before = static_cast<std::int32_t>(-1.0 * e.scope_rate * (e.record_time - c));
  const auto after = static_cast<std::int32_t>(0.8 * e.scope_rate * c);
  s.wbuf.window[0] = s.wbuf.window[2] = before;
  s.wbuf.window[1] = s.wbuf.window[3] = after;
  SetFromTill(ui, s);
  PreparePlotPanel(ui, s, s.config.chan_num, s.config.rchan_num);
  ui.DisplayPanel(s.panels.panelDAvail);
}

void FillDataTable(ui::Ui& ui, state::State& s) {
  const int main = s.panels.panelHandle;
  const state::Retrieval& r = s.retrieval;
  ui.InsertLine(main, mp::kDataTable, 0, TableHeader(r));
  const RowSpan span = RowsOf(r);
  std::string line;
  // Without received samples the span is empty (last before first), and only the header is
  // written.
  for (std::int64_t p = span.first; p <= span.last; ++p) {
    TableLine(r, s.extended.scope_rate, p, &line);
    ui.AppendLine(main, mp::kDataTable, line);
  }
}

}  // namespace scope
