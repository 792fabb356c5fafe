#pragma once
// Project-file images laid out in a test from the file's offset tables, and their
// comparison with what a transfer wrote.

#include <bit>
#include <cstring>
#include <optional>
#include <string>

#include "tests/logger/logger_fixture.h"

namespace logger_test {

/// A zeroed image that fields are put into at their byte offsets.
class Layout {
 public:
  explicit Layout(std::size_t size) : bytes_(size, '\0') {}
  void Int(std::size_t at, std::int32_t v) { std::memcpy(&bytes_[at], Le(static_cast<std::uint32_t>(v)).data(), 4); }
  void Real(std::size_t at, float v) { Int(at, std::bit_cast<std::int32_t>(v)); }
  void Bytes(std::size_t at, const std::string& b) { std::memcpy(&bytes_[at], b.data(), b.size()); }
  /// Appends a counted text.
  void Text(const std::string& t) { bytes_ += Le(static_cast<std::uint32_t>(t.size())) + t; }
  void Word(std::int32_t v) { bytes_ += Le(static_cast<std::uint32_t>(v)); }
  void Append(const std::string& b) { bytes_ += b; }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

/// Empty when equal; else the sizes and the first differing offset (images are long).
inline std::string Difference(const std::optional<std::string>& got, const std::string& want) {
  if (!got) return "no file";
  if (*got == want) return {};
  std::size_t at = 0;
  while (at < got->size() && at < want.size() && (*got)[at] == want[at]) ++at;
  return "size " + std::to_string(got->size()) + " (want " + std::to_string(want.size()) +
         "), first difference at byte " + std::to_string(at);
}

// Where each record starts in the project file: after the status word.
constexpr std::size_t kAsParam = 4;
constexpr std::size_t kMeas0 = kAsParam + 1488;
constexpr std::size_t kCE = kMeas0 + 72;
constexpr std::size_t kFL = kCE + 24;
constexpr std::size_t kH100 = kFL + 12;
constexpr std::size_t kTrans = kH100 + 52;
constexpr std::size_t kFixed = kTrans + 104;
constexpr std::size_t kChannelRecord = 1036;

/// The sampled part's first three blocks: `extended`, `wbuf` and the pair count.
inline std::string ScopeRecordsImage(const state::Extended& e, const state::Wbuf& w, int pairs) {
  Layout tail(24 + 40 + 4);
  tail.Real(0, e.base_rate), tail.Real(4, e.scope_rate), tail.Int(8, e.signal_mask);
  tail.Int(12, e.memory_size), tail.Real(16, e.record_time), tail.Int(20, e.multiplier);
  tail.Int(24, w.signal_mask), tail.Real(28, w.frequency);
  for (int k = 0; k < 8; ++k) tail.Int(32 + 4 * static_cast<std::size_t>(k), w.window[k]);
  tail.Int(64, pairs);
  return tail.bytes();
}

/// One channel record: used, kind and group words, then its description padded with
/// zeros to the record's length.
inline std::string ChannelImage(int used, int kind, int group, const std::string& description) {
  Layout rec(kChannelRecord);
  rec.Int(0, used), rec.Int(4, kind), rec.Int(8, group);
  rec.Bytes(12, description);
  return rec.bytes();
}

}  // namespace logger_test
