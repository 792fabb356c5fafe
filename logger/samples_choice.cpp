#include "logger/samples_choice.h"

#include <array>
#include <cmath>

#include "logger/project_file.h"
#include "resources/quenda_uir.h"
#include "scope/retrieval.h"
#include "scope/scope_params.h"

namespace logger {
namespace {

namespace d = res::davail;

std::int32_t Index(double seconds, float rate) {
  return static_cast<std::int32_t>(std::trunc(seconds * static_cast<double>(rate)));
}

/// The dialog's group B fields serve groups B and D, as in a retrieval.
bool GroupB(const state::ChannelRecord& c) {
  return c.group == state::kGroupB || c.group == state::kGroupD;
}

/// The checked items of one of the dialog's lists: label and value.
std::vector<std::pair<std::string, int>> Checked(ui::Ui& ui, int panel, int list) {
  std::vector<std::pair<std::string, int>> out;
  int count = 0;
  ui.ItemCount(panel, list, &count);
  for (int i = 0; i < count; ++i) {
    bool on = false;
    ui.IsItemChecked(panel, list, i, &on);
    if (!on) continue;
    std::string label;
    ui::Value value = 0;
    ui.ItemLabel(panel, list, i, &label);
    ui.ItemValue(panel, list, i, &value);
    const int* v = std::get_if<int>(&value);
    out.emplace_back(label, v ? *v : 0);
  }
  return out;
}

/// Where the retrieval dialog starts: a cycle before the end of the recording time up to
/// 0.8 cycles after the trigger point, for either group.
void PresetWindows(state::State& s) {
  const state::Extended& e = s.extended;
  const double c = s.config.meas_param0.cycle;
  s.wbuf.signal_mask = e.signal_mask;
  const auto before = static_cast<std::int32_t>(std::trunc(-1.0 * e.scope_rate * (e.record_time - c)));
  const auto after = static_cast<std::int32_t>(std::trunc(0.8 * e.scope_rate * c));
  s.wbuf.window[0] = s.wbuf.window[2] = before;
  s.wbuf.window[1] = s.wbuf.window[3] = after;
}

}  // namespace

RetrievalChoice ReadRetrievalChoice(ui::Ui& ui, const state::State& s) {
  const int p = s.panels.panelDAvail;
  RetrievalChoice choice;
  ui.GetDouble(p, d::kStartA, &choice.a_start);
  ui.GetDouble(p, d::kStopA, &choice.a_stop);
  ui.GetDouble(p, d::kStartB, &choice.b_start);
  ui.GetDouble(p, d::kStopB, &choice.b_stop);
  for (const auto& [label, code] : Checked(ui, p, d::kSignalList))
    choice.signals.push_back({label, code});
  for (const auto& [label, number] : Checked(ui, p, d::kChannelList))
    choice.channels.push_back({number, label});
  return choice;
}

int CopySamplesParameter(ui::Ui& ui, const state::ConfigState& config, const RetrievalChoice& choice,
                         char sep, SampledProject* out) {
  if (choice.signals.empty() || choice.channels.empty()) {
    ui.MessagePopup(kNoSignalTitle, kNoSignalText);
    return -1;
  }
  const float rate = out->extended.scope_rate;
  const double times[4] = {choice.a_start, choice.a_stop, choice.b_start, choice.b_stop};
  for (int k = 0; k < 4; ++k) out->wbuf.window[k] = Index(times[k], rate);

  // Window of each display channel; group A counts from one second before its trigger.
  std::array<std::pair<std::int32_t, std::int32_t>, state::kDisplayChannels> window{};
  const int channels = std::min(config.chan_num, state::kDisplayChannels);
  for (int i = 0; i < channels; ++i) {
    const state::ChannelRecord& c = config.chnl[static_cast<std::size_t>(i)];
    if (c.used == 0 || c.kind == state::kKindSum) continue;
    const bool b = GroupB(c);
    const double shift = c.group == state::kGroupA ? 1.0 : 0.5;
    const std::int32_t first = Index((b ? choice.b_start : choice.a_start) - shift, rate);
    const std::int32_t last = Index((b ? choice.b_stop : choice.a_stop) - shift, rate);
    if (first >= last) {
      ui.MessagePopup(b ? "GROUP B" : "GROUP A", kEmptyWindowText);
      return -1;
    }
    window[static_cast<std::size_t>(i)] = {first, last};
  }

  out->positions.clear();
  out->header.clear();
  out->query.clear();
  // The VEDRA asks the analyzer for a channel by its number, which differs from the
  // channel's place in the dialog's list once a channel is left out of the list.
  for (const SampleChannel& ch : choice.channels) {
    const int n = ch.number;
    const auto [first, last] =
        n >= 1 && n <= state::kDisplayChannels ? window[static_cast<std::size_t>(n - 1)]
                                               : std::pair<std::int32_t, std::int32_t>{0, 0};
    for (const SampleSignal& sig : choice.signals) {
      out->positions.push_back(n - 1);
      out->header += sig.label + ch.label + sep;
      out->query += "WAVE" + std::to_string(n) + "? " + std::to_string(sig.code) + ",(" +
                    std::to_string(first) + ":" + std::to_string(last) + ");";
    }
  }
  out->query.back() = '\n';
  return 0;
}

int ChooseSamples(ui::Ui& ui, state::State& s, char sep, SampledProject* out) {
  // On the logger interface this reads the scope dialog and sends nothing.
  scope::SetExtendedScope(ui, s, s.id, 1);
  // The project takes the rule's rate in every mode; base rate ÷ multiplier belongs to the
  // scope dialog's live view of a transient multiplier. Every window index follows it.
  scope::change_parameter(1, 1, s.as_param.model == state::kModelVaro8 ? 1 : 0, s.config.rchan_num,
                          s.config.meas_param0.cycle, &s.extended);
  const int scope_panel = s.panels.panelScope;
  ui.SetValue(scope_panel, res::scope::kScopeRate, static_cast<double>(s.extended.scope_rate));
  ui.SetValue(scope_panel, res::scope::kRecordTime, static_cast<double>(s.extended.record_time));
  PresetWindows(s);
  scope::SetFromTill(ui, s);
  // The project carries fourteen channel records: no channel beyond them is offered.
  scope::PreparePlotPanel(ui, s, kProjectChannelRecords, s.config.rchan_num);

  const int p = s.panels.panelDAvail;
  for (;;) {
    // Modal: no second transfer or other command can start while the choice is open.
    ui.InstallPopup(p);
    if (ui.WaitForCommit(p, d::kConfirm) != ui::kOk) {
      ui.HidePanel(p);
      return -1;
    }
    out->extended = s.extended;
    out->wbuf = s.wbuf;
    if (CopySamplesParameter(ui, s.config, ReadRetrievalChoice(ui, s), sep, out) == 0) break;
  }
  ui.HidePanel(p);
  s.wbuf = out->wbuf;
  return 0;
}

}  // namespace logger
