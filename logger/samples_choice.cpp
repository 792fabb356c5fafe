#include "logger/samples_choice.h"

#include <array>
#include <cmath>

namespace logger {
namespace {

std::int32_t Index(double seconds, float rate) {
  return static_cast<std::int32_t>(std::trunc(seconds * static_cast<double>(rate)));
}

}  // namespace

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
    const bool a = c.group == state::kGroupA;
    const double shift = a ? 1.0 : 0.5;
    const std::int32_t first = Index((a ? choice.a_start : choice.b_start) - shift, rate);
    const std::int32_t last = Index((a ? choice.a_stop : choice.b_stop) - shift, rate);
    if (first >= last) {
      ui.MessagePopup(a ? "GROUP A" : "GROUP B", kEmptyWindowText);
      return -1;
    }
    window[static_cast<std::size_t>(i)] = {first, last};
  }

  out->positions.clear();
  out->header.clear();
  out->query.clear();
  for (const SampleChannel& ch : choice.channels) {
    const int j = ch.position;
    const auto [first, last] =
        j >= 1 && j <= state::kDisplayChannels ? window[static_cast<std::size_t>(j - 1)]
                                               : std::pair<std::int32_t, std::int32_t>{0, 0};
    for (const SampleSignal& sig : choice.signals) {
      out->positions.push_back(j - 1);
      out->header += sig.label + ch.label + sep;
      out->query += "WAVE" + std::to_string(j) + "? " + std::to_string(sig.code) + ",(" +
                    std::to_string(first) + ":" + std::to_string(last) + ");";
    }
  }
  out->query.back() = '\n';
  return 0;
}

}  // namespace logger
