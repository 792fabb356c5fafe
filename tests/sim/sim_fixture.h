#pragma once
// An analyzer on a fake clock, driven line by line as a host would.

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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

/// The data of each "#<d><n>" block of a packed reply; empty on a malformed reply.
inline std::vector<std::string> Blocks(const std::string& reply) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at + 1 < reply.size() && reply[at] == '#') {
    const int digits = reply[at + 1] - '0';
    if (digits < 1 || digits > 9 || at + 2 + digits > reply.size()) return {};
    const std::size_t n = std::stoul(reply.substr(at + 2, digits));
    if (at + 2 + digits + n > reply.size()) return {};
    out.push_back(reply.substr(at + 2 + digits, n));
    at += 2 + digits + n;
  }
  if (at + 1 != reply.size() || reply.back() != '\n') return {};
  return out;
}

/// The 32-bit floats of a block's data.
inline std::vector<float> Floats(std::string_view data) {
  std::vector<float> out(data.size() / 4);
  std::memcpy(out.data(), data.data(), out.size() * 4);
  return out;
}

inline std::int32_t WordAsInt(std::string_view four) { return static_cast<std::int32_t>(LeWord(four)); }

}  // namespace sim::testing
