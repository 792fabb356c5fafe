#pragma once
// The scope parameters of the analyzer's sampling memory. Configuration files and
// logger projects carry the record as a byte image, so its field order and widths are
// fixed.

#include <array>
#include <cstddef>
#include <cstdint>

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

}  // namespace state
