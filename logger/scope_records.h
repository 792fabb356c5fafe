#pragma once
// The scope parameters `extended` and the capture record `wbuf` as a sampled logger
// project carries them (24 and 40 bytes, little-endian). The sampling capture fills
// them; a project takes them as they stand.

#include <array>
#include <cstddef>
#include <cstdint>

namespace logger {

struct ScopeRecord {
  float base_rate = 0;          // Hz
  float scope_rate = 0;         // Hz
  std::int32_t signal_mask = 56;  // 8 current, 16 voltage, 32 power
  std::int32_t memory_size = 0;   // samples
  float record_time = 0;        // s
  std::int32_t multiplier = 1;
};
inline constexpr std::size_t kScopeRecordSize = 24;
static_assert(sizeof(ScopeRecord) == kScopeRecordSize);

struct CaptureRecord {
  std::int32_t signal_mask = 0;  // slot 0
  float frequency = 0;           // slot 1
  std::int32_t window[8] = {};   // slots 2..9: (first, last) pairs, group A first
};
inline constexpr std::size_t kCaptureRecordSize = 40;
static_assert(sizeof(CaptureRecord) == kCaptureRecordSize);

template <class Io, class Rec>
void ScopeRecordFields(Io& io, Rec& r) {
  io(r.base_rate), io(r.scope_rate), io(r.signal_mask), io(r.memory_size), io(r.record_time),
      io(r.multiplier);
}
template <class Io, class Rec>
void CaptureRecordFields(Io& io, Rec& r) {
  io(r.signal_mask), io(r.frequency), io(r.window);
}

}  // namespace logger
