#pragma once
// The scope memory of a virtual analyzer: its sampling set-up (multiplier, signal mask,
// active group), freezing, the transient search, and the synthetic samples a frozen
// capture holds for each display channel and signal kind.

#include <cstdint>
#include <optional>
#include <vector>

#include "base/clock.h"
#include "sim/analyzer.h"
#include "sim/reply_format.h"

namespace sim {

/// Signal codes of a waveform query; code c is bit 1 << (c - 1) of the signal mask.
namespace scope_kind {
inline constexpr int kIs = 1;  // the current's fundamental alone, as after the sync filter
inline constexpr int kUs = 2;  // the voltage's fundamental alone
inline constexpr int kPs = 3;  // their product
inline constexpr int kI = 4;
inline constexpr int kU = 5;
inline constexpr int kP = 6;
}  // namespace scope_kind

/// Mask bits the host sets ("SSAM"): current, voltage, power. Bits 1, 2 and 4 are the
/// filtered kinds some analyzers sample as well.
inline constexpr int kHostKinds = 8 | 16 | 32;
inline constexpr int kAllKinds = 63;

/// What the memory needs to know of the rest of the analyzer when it records.
struct ScopeInputs {
  base::Clock::TimePoint power_on{};
  double cycle_seconds = 0.5;
  int mode = 0;                 // measuring mode; 4 = transients
  double record_seconds = 1.0;  // "TREC": length of a transient recording
  double pre_percent = 10.0;    // "TPRE": share of it before the trigger point
};

/// One recording: the instant of its trigger point and the sampling it used.
struct Capture {
  double trigger_seconds = 0.0;  // since power-on
  double rate = 0.0;             // Hz; 0: nothing recorded
  int before = 0;                // lowest sample index, relative to the trigger point
  int after = 0;                 // highest sample index
  int mask = 0;
  bool transient = false;        // a disturbance starts at the trigger point
  std::uint32_t seed = 0;        // its noise
};

class ScopeMemory {
 public:
  ScopeMemory(Model model, const Options& options);

  /// "*RST": set-up and memory as at power-on; the scripted trigger delay stays.
  void Reset();

  /// "GMUL n": recorded cycles (normal mode) or the divider (transients); 1 to 1000.
  int SetMultiplier(long n);
  int multiplier() const { return multiplier_; }
  /// "SSAM n", bits of kAllKinds.
  int SetMask(long mask);
  /// "SACT g": the group queries without a group are about.
  int SetActiveGroup(long group);
  int active_group() const { return active_group_; }
  /// A group number the model has; a negative error number otherwise.
  int CheckGroup(long group) const;

  double BaseRate() const;
  int MemorySize() const;
  /// The sampling rate the current set-up gives ("GFRQ?" while not frozen).
  double Rate(const ScopeInputs& in) const;
  /// The signal mask of the recording being read (the set one while not frozen).
  int Mask(const ScopeInputs& in, base::Clock::TimePoint now);

  /// "FRZ ON": the memory stops at `now`; a search in progress ends with it.
  void Freeze(const ScopeInputs& in, base::Clock::TimePoint now);
  /// "FRZ OFF", "TCTL 0": recording again, no search.
  void Release();
  bool Frozen(const ScopeInputs& in, base::Clock::TimePoint now);

  /// Arms the transient search ("START" in transient mode, "TCTL 1"): it triggers after
  /// the scripted delay and freezes the memory at the trigger point.
  void Arm(base::Clock::TimePoint now);
  bool Armed() const { return searching_ || (frozen_ && capture_.transient); }
  /// "TSTA?": 0 idle, 1 searching, 2 a transient has been recorded.
  int SearchStatus(const ScopeInputs& in, base::Clock::TimePoint now);
  /// nullopt: the search never triggers. Takes effect at the next arming.
  void SetTriggerDelay(std::optional<base::Clock::Duration> delay) { delay_ = delay; }

  /// The recording being read: the frozen one, or the running memory as of `now`.
  Capture Current(const ScopeInputs& in, base::Clock::TimePoint now);

  /// Samples a..b of a display channel's signal `code` of a recording; a negative SCPI
  /// error number when the channel, the code or the window is not in it.
  int Samples(const Capture& c, int channel, int code, int a, int b, std::vector<Word>& out) const;

 private:
  Capture Record(const ScopeInputs& in, base::Clock::TimePoint at, bool transient);
  /// Makes the scripted trigger happen once its time has come.
  void Advance(const ScopeInputs& in, base::Clock::TimePoint now);

  Model model_;
  int extra_kinds_;
  std::optional<base::Clock::Duration> delay_;
  Emission harmonics_;
  int multiplier_ = 1;
  int mask_ = kHostKinds;
  int active_group_ = 0;
  bool frozen_ = false;
  bool searching_ = false;
  std::optional<base::Clock::TimePoint> trigger_at_;
  Capture capture_;
  std::uint32_t recordings_ = 0;
};

}  // namespace sim
