#pragma once
// The scope parameters of the analyzer's sampling memory. Configuration files and
// logger projects carry the record as a byte image, so its field order and widths are
// fixed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "state/channel_table.h"

namespace state {

/// Signal kinds the scope records: 8 current, 16 voltage, 32 power.
inline constexpr std::int32_t kScopeAllSignals = 8 | 16 | 32;

/// Scope parameters (`extended`): what the analyzer reports at session start and what
/// the scope dialog derives from it.
struct Extended {
  float base_rate = 0;    // the analyzer's base sampling rate, Hz
  float scope_rate = 0;   // effective scope sampling frequency, Hz
  std::int32_t signal_mask = kScopeAllSignals;
  std::int32_t memory_size = 0;  // samples
  float record_time = 0;  // s
  std::int32_t multiplier = 1;   // recorded cycles, or the minimum division of transients
};
inline constexpr std::size_t kExtendedSize = 24;
static_assert(sizeof(Extended) == kExtendedSize);
static_assert(offsetof(Extended, scope_rate) == 4);
static_assert(offsetof(Extended, signal_mask) == 8);
static_assert(offsetof(Extended, memory_size) == 12);
static_assert(offsetof(Extended, record_time) == 16);
static_assert(offsetof(Extended, multiplier) == 20);

template <class Io, class Rec>
void ExtendedFields(Io& io, Rec& r) {
  io(r.base_rate), io(r.scope_rate), io(r.signal_mask), io(r.memory_size), io(r.record_time),
      io(r.multiplier);
}

/// The capture record (`wbuf`): what the last capture reported of the scope memory.
struct Wbuf {
  std::int32_t signal_mask = 0;  // slot 0: sampled-signal mask of group A ("SSAM? 0")
  float frequency = 0;           // slot 1: "GFRQ?" of the last capture
  /// Slots 2 to 9: (lowest, highest) sample index relative to the trigger point, one
  /// pair per group or channel position, group A first.
  std::int32_t window[8] = {};
};
inline constexpr std::size_t kWbufSize = 40;
static_assert(sizeof(Wbuf) == kWbufSize);
static_assert(offsetof(Wbuf, frequency) == 4);
static_assert(offsetof(Wbuf, window) == 8);

template <class Io, class Rec>
void WbufFields(Io& io, Rec& r) {
  io(r.signal_mask), io(r.frequency), io(r.window);
}

/// Signal frequency in Hz of analyzer channels 1 to 8, read at every capture (`freqs`).
using Freqs = std::array<float, 8>;

/// Sample indices relative to the trigger point, both included.
struct SampleWindow {
  std::int32_t start = 0;
  std::int32_t stop = 0;
  std::int64_t count() const { return std::int64_t{stop} - start + 1; }
  bool Holds(std::int64_t p) const { return p >= start && p <= stop; }
};

/// One retrieved (channel, signal) pair: an item of the view's list.
struct PlotItem {
  std::string label;      // signal label and channel number, e.g. "u1"
  int value = 0;          // display channel index (channel number - 1)
  SampleWindow window;    // the channel's window at the retrieval
  std::int64_t offset = 0;    // its first sample in `psamples`
  std::int64_t received = 0;  // samples of it the analyzer delivered, 0 … window.count()
};

/// What the last capture and retrieval left: the windows the analyzer reported
/// (`held`, per group, from the capture), the retrieval's windows per display channel
/// (`new_lim`), its items and the samples received (`psamples`).
struct Retrieval {
  SampleWindow held[2];
  bool held_known = false;
  SampleWindow new_lim[kDisplayChannels];
  std::vector<PlotItem> items;
  std::vector<float> psamples;
  /// The sample p of an item, when it lies in its window and was received.
  const float* Sample(const PlotItem& item, std::int64_t p) const {
    if (!item.window.Holds(p)) return nullptr;
    const std::int64_t k = p - item.window.start;
    return k < item.received ? &psamples[static_cast<std::size_t>(item.offset + k)] : nullptr;
  }
};

}  // namespace state
