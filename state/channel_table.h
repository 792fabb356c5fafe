#pragma once
// The channel table: which display channels exist under a wiring, their kind, group
// and description.

#include <array>
#include <string>

namespace state {

inline constexpr int kDisplayChannels = 17;

inline constexpr int kKindMeasured = 0;
inline constexpr int kKindCalculated = 1;
inline constexpr int kKindSum = 2;

inline constexpr int kGroupA = 0;
inline constexpr int kGroupB = 1;
inline constexpr int kGroupC = 2;
inline constexpr int kGroupD = 3;

struct ChannelRecord {
  int used = 0;
  int kind = kKindMeasured;
  int group = kGroupA;
  std::string description;  // Windows-1252, at most 1023 characters
};

/// Record n-1 describes display channel n.
using ChannelTable = std::array<ChannelRecord, kDisplayChannels>;

}  // namespace state
