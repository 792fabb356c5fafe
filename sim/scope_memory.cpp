#include "sim/scope_memory.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "sim/status.h"
#include "sim/value_model.h"

namespace sim {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Noise, relative to the fundamental's peak: enough to make no two samples repeat.
constexpr double kNoise = 1e-3;
// The disturbance of a transient recording: a ringing that dies away within a few ms.
constexpr double kRingHz = 2000.0;
constexpr double kRingDecaySeconds = 0.5e-3;
constexpr double kRingVoltage = 0.3;  // of the voltage fundamental's peak
constexpr double kRingCurrent = 0.5;  // of the current fundamental's peak
constexpr int kMaxMultiplier = 1000;

double SecondsSince(base::Clock::TimePoint from, base::Clock::TimePoint t) {
  return std::chrono::duration<double>(t - from).count();
}

/// A whole sample count from a product of rate and time; the host truncates the same
/// product, so a value a hair below a whole number counts as that number.
int WholeSamples(double x) { return x <= 0.0 ? 0 : static_cast<int>(std::floor(x + 1e-6)); }

std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

/// Deterministic noise in [-1, 1) per recording, channel, signal and sample.
double Noise(std::uint32_t seed, int channel, int signal, int n) {
  const std::uint64_t key = (static_cast<std::uint64_t>(seed) << 32) ^
                            (static_cast<std::uint64_t>(channel) << 24) ^
                            (static_cast<std::uint64_t>(signal) << 20) ^
                            static_cast<std::uint32_t>(n);
  return static_cast<double>(Mix(key) >> 11) * 0x1.0p-52 - 1.0;
}

/// The orders a signal carries, with their peak amplitudes.
struct Line {
  int order;
  double peak;
  double phase;
};

std::vector<Line> Lines(const Spectrum& h, bool fundamental_only) {
  std::vector<Line> out;
  if (fundamental_only) return {{1, std::sqrt(2.0) * h[1].rms, h[1].phase}};
  if (h[0].rms != 0.0) out.push_back({0, h[0].rms, 0.0});
  for (int k = 1; k <= kMaxOrder; ++k)
    if (h[k].rms != 0.0) out.push_back({k, std::sqrt(2.0) * h[k].rms, h[k].phase});
  return out;
}

double Value(const std::vector<Line>& lines, double angle) {
  double v = 0.0;
  for (const Line& l : lines) v += l.order == 0 ? l.peak : l.peak * std::sin(l.order * angle + l.phase);
  return v;
}

/// Voltage and current of one measuring channel over a recording.
struct Member {
  int channel;
  std::vector<Line> u, i;
  double u_peak, i_peak;  // of the fundamentals
};

}  // namespace

ScopeMemory::ScopeMemory(Model model, const Options& options)
    : model_(model),
      extra_kinds_(options.scope_extra_kinds & ~kHostKinds & kAllKinds),
      delay_(options.transient_delay), harmonics_(options.harmonics) {}

void ScopeMemory::Reset() {
  multiplier_ = 1;
  mask_ = kHostKinds;
  active_group_ = 0;
  Release();
}

int ScopeMemory::SetMultiplier(long n) {
  if (n < 1 || n > kMaxMultiplier) return err::kDataOutOfRange;
  multiplier_ = static_cast<int>(n);
  return 0;
}

int ScopeMemory::SetMask(long mask) {
  if (mask < 0 || mask > kAllKinds) return err::kDataOutOfRange;
  mask_ = static_cast<int>(mask);
  return 0;
}

int ScopeMemory::CheckGroup(long group) const {
  return group >= 0 && group < TraitsOf(model_).groups ? 0 : err::kIllegalValue;
}

int ScopeMemory::SetActiveGroup(long group) {
  if (int rc = CheckGroup(group); rc < 0) return rc;
  active_group_ = static_cast<int>(group);
  return 0;
}

double ScopeMemory::BaseRate() const { return TraitsOf(model_).scope_base_rate; }
int ScopeMemory::MemorySize() const { return TraitsOf(model_).scope_memory; }

/// Each signal kind of each phase has its share of the memory; the rate is divided down
/// until the set number of cycles, and two more, fit. In transient mode the multiplier
/// is the divider itself.
double ScopeMemory::Rate(const ScopeInputs& in) const {
  if (in.mode == 4 && model_ != Model::VARO8) return BaseRate() / multiplier_;
  int kinds = std::popcount(static_cast<unsigned>(mask_ & kHostKinds));
  if (TraitsOf(model_).measuring != 1) kinds *= 3;
  if (kinds == 0) return 0.0;
  const int per_signal = MemorySize() / kinds;
  const double divider =
      std::trunc(BaseRate() / (per_signal / (in.cycle_seconds * (multiplier_ + 2)))) + 1.0;
  return BaseRate() / divider;
}

Capture ScopeMemory::Record(const ScopeInputs& in, base::Clock::TimePoint at, bool transient) {
  Capture c;
  c.rate = Rate(in);
  c.mask = mask_ | extra_kinds_;
  c.transient = transient;
  c.trigger_seconds = SecondsSince(in.power_on, at);
  int kinds = std::popcount(static_cast<unsigned>(mask_ & kHostKinds));
  if (TraitsOf(model_).measuring != 1) kinds *= 3;
  if (c.rate <= 0.0 || kinds == 0) {
    c.rate = 0.0;
    return c;
  }
  const int last = MemorySize() / kinds - 1;  // highest offset from the oldest sample
  if (transient) {
    // The recording time and its pre-trigger share, as far as the memory holds them.
    const int span = std::min(WholeSamples(c.rate * in.record_seconds), last);
    const int before = WholeSamples(span * std::clamp(in.pre_percent, 0.0, 100.0) / 100.0);
    c.before = -before;
    c.after = span - before;
  } else {
    // Frozen mid-recording: the trigger point is the start of the cycle that ended last,
    // so one whole cycle lies after it and the rest of the memory before it.
    c.after = std::clamp(WholeSamples(c.rate * in.cycle_seconds) - 1, 0, last);
    c.before = c.after - last;
    c.trigger_seconds -= (c.after + 1) / c.rate;
  }
  return c;
}

void ScopeMemory::Advance(const ScopeInputs& in, base::Clock::TimePoint now) {
  if (!searching_ || !trigger_at_ || now < *trigger_at_) return;
  capture_ = Record(in, *trigger_at_, true);
  capture_.seed = ++recordings_;
  frozen_ = true;
  searching_ = false;
}

int ScopeMemory::Mask(const ScopeInputs& in, base::Clock::TimePoint now) {
  Advance(in, now);
  return frozen_ ? capture_.mask : mask_ | extra_kinds_;
}

void ScopeMemory::Freeze(const ScopeInputs& in, base::Clock::TimePoint now) {
  Advance(in, now);
  if (frozen_) return;  // a transient already stopped it; that recording stays
  capture_ = Record(in, now, false);
  capture_.seed = ++recordings_;
  frozen_ = true;
  searching_ = false;
}

void ScopeMemory::Release() {
  frozen_ = false;
  searching_ = false;
  trigger_at_.reset();
}

bool ScopeMemory::Frozen(const ScopeInputs& in, base::Clock::TimePoint now) {
  Advance(in, now);
  return frozen_;
}

void ScopeMemory::Arm(base::Clock::TimePoint now) {
  frozen_ = false;
  searching_ = true;
  trigger_at_.reset();
  if (delay_) trigger_at_ = now + *delay_;
}

int ScopeMemory::SearchStatus(const ScopeInputs& in, base::Clock::TimePoint now) {
  Advance(in, now);
  if (searching_) return 1;
  return frozen_ && capture_.transient ? 2 : 0;
}

Capture ScopeMemory::Current(const ScopeInputs& in, base::Clock::TimePoint now) {
  Advance(in, now);
  if (frozen_) return capture_;
  Capture live = Record(in, now, false);
  live.seed = recordings_ + 1;  // what a freeze now would hold
  return live;
}

int ScopeMemory::Samples(const Capture& c, int channel, int code, int a, int b,
                         std::vector<Word>& out) const {
  if (channel < 1 || channel > TraitsOf(model_).display) return err::kHeaderSuffix;
  if (code < scope_kind::kIs || code > scope_kind::kP || !(c.mask & (1 << (code - 1))))
    return err::kIllegalValue;
  if (c.rate <= 0.0 || a > b || a < c.before || b > c.after) return err::kDataOutOfRange;

  const bool filtered = code <= scope_kind::kPs;
  const int kind = filtered ? code + 3 : code;  // the unfiltered kind of the same signal
  std::vector<Member> members;
  for (int m : MemberChannels(model_, channel)) {
    const ChannelSignal s = MeasuredSignal(m, c.trigger_seconds, harmonics_);
    members.push_back({m, Lines(s.u, filtered), Lines(s.i, filtered), std::sqrt(2.0) * s.u[1].rms,
                       std::sqrt(2.0) * s.i[1].rms});
  }
  const double f = SignalFrequency(c.trigger_seconds);
  // Periods since power-on up to the trigger point, kept small so that the angle of a
  // sample late in a long run keeps its precision.
  const double start = std::fmod(f * c.trigger_seconds, 1.0);
  const double n_members = static_cast<double>(members.size());

  out.reserve(out.size() + static_cast<std::size_t>(b - a + 1));
  for (int n = a; n <= b; ++n) {
    const double t = n / c.rate;
    const double angle = kTwoPi * (start + f * t);
    const double ring = c.transient && n >= 0
                            ? std::exp(-t / kRingDecaySeconds) * std::sin(kTwoPi * kRingHz * t)
                            : 0.0;
    double u_sum = 0.0, i_sum = 0.0, p_sum = 0.0;
    for (const Member& m : members) {
      double u = Value(m.u, angle), i = Value(m.i, angle);
      if (!filtered) {
        u += m.u_peak * (kNoise * Noise(c.seed, m.channel, 0, n) + kRingVoltage * ring);
        i += m.i_peak * (kNoise * Noise(c.seed, m.channel, 1, n) + kRingCurrent * ring);
      }
      u_sum += u;
      i_sum += i;
      p_sum += u * i;
    }
    // A calculated channel combines its members as its readings do: levels average,
    // powers add.
    double v = 0.0;
    switch (kind) {
      case scope_kind::kI: v = i_sum / n_members; break;
      case scope_kind::kU: v = u_sum / n_members; break;
      default: v = p_sum; break;
    }
    out.push_back(Word::Real(v));
  }
  return 0;
}

}  // namespace sim
