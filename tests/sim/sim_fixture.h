#pragma once
// An analyzer on a fake clock, driven line by line as a host would.

#include <cstring>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "sim/analyzer.h"

namespace sim::testing {

struct Bench {
  explicit Bench(Options o = {}) : analyzer(std::move(o), clock) {}

  /// Sends a line and returns everything the analyzer has ready at once.
  std::string Ask(std::string_view line) {
    analyzer.Write(std::string(line) + "\n");
    return Drain();
  }
  std::string Drain() { return analyzer.Read(1 << 20, clock.Now()); }

  /// SHORT language and packed replies, as the settings script leaves the analyzer.
  void Packed() {
    Ask("SYST:LANG SHORT");
    Ask("FRMT PACKED");
  }

  base::FakeClock clock;
  Analyzer analyzer;
};

inline std::string Le(std::uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

inline std::uint32_t FloatBits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

/// The word of four little-endian bytes.
inline std::uint32_t LeWord(std::string_view four) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(static_cast<unsigned char>(four[i])) << (8 * i);
  return u;
}

inline float WordAsFloat(std::string_view four) {
  const std::uint32_t u = LeWord(four);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

inline std::int32_t WordAsInt(std::string_view four) { return static_cast<std::int32_t>(LeWord(four)); }

}  // namespace sim::testing
