#include "sim/value_model.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

#include "sim/status.h"

namespace sim {
namespace {

constexpr double kPi = std::numbers::pi;
// Degrees per radian: multiply to get degrees, divide to get radians.
constexpr double kDeg = 180.0 / kPi;
// Half a degree per sample. It must stay divisible by 4, so that a quarter period is a whole
// number of entries (180) and the sine table can serve for the cosine.
constexpr int kSamplesPerPeriod = 720;

// TraitsOf indexes this by the numeric value of Model, so the rows must follow the order of its
// enumerators.
const ModelTraits kTraits[] = {
    {"VARO1", 1, 1, 2, 1, 1, 100000.0, 100000},
    {"VARO4", 4, 14, 4, 4, 2, 100000.0, 300000},
    {"VARO8", 8, 17, 8, 8, 4, 200000.0, 800000},
};

// Each value selects a case of the switch in Evaluate; a new one needs a row in kValues and a case
// there. kCount is the quantity behind COUNT, not the number of enumerators.
enum Quantity {
  kUtrms, kUac, kUdc, kUpp, kUrec, kUcf, kUff, kUmax, kUmin,
  kItrms, kIac, kIdc, kIpp, kIrec, kIcf, kIff, kImax, kImin, kIinr,
  kFreq, kP, kQ, kS, kPf, kZ, kRser, kXser,
  kEp, kEq, kEs, kEi, kIntr, kCount,
  kAnalog, kDigitalWord, kDigitalFreq, kVariable,
  kUphi, kIphi, kInca,
  kHiam, kHuam, kHiph, kHuph, kHpam, kHqam, kHsam, kHihd, kHuhd,
  kFlms, kFlrm, kFsrm, kFlph, kFldc, kFlst,
  kFldx, kFllt, kFlmo, kFltr, kFstr, kPm, kSm, kQm, kPhi,
};

using A = ValueAddress;
using S = ValueShape;
constexpr WordKind R = WordKind::Real;
constexpr WordKind I = WordKind::Integer;

// Address decides which channel numbers Evaluate accepts, shape whether a range may follow and how
// far it reaches. Find returns pointers into this table.
const ValueDef kValues[] = {
    {"UTRMS", A::Display, S::Single, R, kUtrms}, {"UAC", A::Display, S::Single, R, kUac},
    {"UDC", A::Display, S::Single, R, kUdc},     {"UPP", A::Display, S::Single, R, kUpp},
    {"UREC", A::Display, S::Single, R, kUrec},   {"UCF", A::Display, S::Single, R, kUcf},
    {"UFF", A::Display, S::Single, R, kUff},     {"UMAX", A::Display, S::Single, R, kUmax},
    {"UMIN", A::Display, S::Single, R, kUmin},   {"ITRMS", A::Display, S::Single, R, kItrms},
    {"IAC", A::Display, S::Single, R, kIac},     {"IDC", A::Display, S::Single, R, kIdc},
    {"IPP", A::Display, S::Single, R, kIpp},     {"IREC", A::Display, S::Single, R, kIrec},
    {"ICF", A::Display, S::Single, R, kIcf},     {"IFF", A::Display, S::Single, R, kIff},
    {"IMAX", A::Display, S::Single, R, kImax},   {"IMIN", A::Display, S::Single, R, kImin},
    {"IINR", A::Display, S::Single, R, kIinr},   {"FREQ", A::Display, S::Single, R, kFreq},
    {"P", A::Display, S::Single, R, kP},         {"Q", A::Display, S::Single, R, kQ},
    {"S", A::Display, S::Single, R, kS},         {"PF", A::Display, S::Single, R, kPf},
    {"Z", A::Display, S::Single, R, kZ},         {"RSER", A::Display, S::Single, R, kRser},
    {"XSER", A::Display, S::Single, R, kXser},   {"EP", A::Display, S::Single, R, kEp},
    {"EQ", A::Display, S::Single, R, kEq},       {"ES", A::Display, S::Single, R, kEs},
    {"EI", A::Display, S::Single, R, kEi},       {"INTR", A::Display, S::Single, I, kIntr},
    {"COUNT", A::Display, S::Single, R, kCount}, {"AIVA", A::Analog, S::Single, R, kAnalog},
    {"DIST", A::Digital, S::Single, I, kDigitalWord},
    {"DIFQ", A::Digital, S::Single, R, kDigitalFreq},
    {"VAR", A::None, S::Variable, R, kVariable}, {"UPHI", A::Display, S::Single, R, kUphi},
    {"IPHI", A::Display, S::Single, R, kIphi},   {"INCA", A::Display, S::Single, I, kInca},
    {"HIAM", A::Display, S::Harmonic, R, kHiam}, {"HUAM", A::Display, S::Harmonic, R, kHuam},
    {"HIPH", A::Display, S::Harmonic, R, kHiph}, {"HUPH", A::Display, S::Harmonic, R, kHuph},
    {"HPAM", A::Display, S::Harmonic, R, kHpam}, {"HQAM", A::Display, S::Harmonic, R, kHqam},
    {"HSAM", A::Display, S::Harmonic, R, kHsam}, {"HIHD", A::Display, S::Single, R, kHihd},
    {"HUHD", A::Display, S::Single, R, kHuhd},   {"FLMS", A::Display, S::Array32, R, kFlms},
    {"FLRM", A::Display, S::Array32, R, kFlrm},  {"FSRM", A::Display, S::Array32, R, kFsrm},
    {"FLPH", A::Display, S::Array32, R, kFlph},  {"FLDC", A::Display, S::Array32, R, kFldc},
    {"FLST", A::Display, S::Single, R, kFlst},
    // further channel-less readings of the function table
    {"FLDX", A::Display, S::Single, R, kFldx},   {"FLLT", A::Display, S::Single, R, kFllt},
    {"FLMO", A::Display, S::Single, R, kFlmo},   {"FLTR", A::Display, S::Single, R, kFltr},
    {"FSTR", A::Display, S::Single, R, kFstr},   {"PM", A::Display, S::Single, R, kPm},
    {"SM", A::Display, S::Single, R, kSm},       {"QM", A::Display, S::Single, R, kQm},
    {"PHI", A::Display, S::Single, R, kPhi},
};

// Relative harmonic content of a rectifier-type load and of a slightly distorted supply.
struct Content {
  int order;
  // Both shares are relative to the fundamental: with a fundamental of 5.0, order 3 carries 0.18 *
  // 5.0 = 0.9 of current.
  double current;
  double voltage;
};
constexpr Content kContent[] = {
    {3, 0.18, 0.008}, {5, 0.09, 0.022}, {7, 0.05, 0.010}, {9, 0.03, 0.004},
    {11, 0.02, 0.006}, {13, 0.012, 0.003}, {15, 0.006, 0.001},
};
// A load without input filter: the same orders, orders 3 and 5 stronger.
constexpr Content kAboveClassA[] = {
    {3, 0.50, 0.008}, {5, 0.26, 0.022}, {7, 0.05, 0.010}, {9, 0.03, 0.004},
    {11, 0.02, 0.006}, {13, 0.012, 0.003}, {15, 0.006, 0.001},
};
static_assert(std::size(kAboveClassA) == std::size(kContent), "both carry the same orders");

}  // namespace

/// What stays of a measuring channel's signals while the load breathes: its harmonics
/// relative to the fundamental, with their phases, on each phase of the three-phase
/// system. Only the fundamentals' amplitudes move with time.
struct PhaseShape {
  /// One period of a waveform with a fundamental of unit rms and no DC, and its samples
  /// in ascending order with the sums below each of them: a waveform of the shape is
  /// dc + scale * unit, whose extremes and rectified mean follow in closed form.
  struct UnitWave {
    double max = 0.0, min = 0.0;
    std::array<double, kSamplesPerPeriod> sorted{};
    std::array<double, kSamplesPerPeriod + 1> below{};  // sum of sorted[0..j)
  };
  Spectrum u{}, i{};
  std::array<double, kMaxOrder + 1> cos_d{}, sin_d{};  // of each order's u - i phase
  UnitWave u_wave, i_wave;
};

namespace {

constexpr double kDcVoltage = 0.02;
constexpr double kDcCurrent = 0.003;

/// Calls `f` with every order the signals carry besides DC, lowest first.
template <class F>
void ForCarried(F f) {
  f(1);
  for (const Content& c : kContent) f(c.order);
}

/// sin(2 pi n / kSamplesPerPeriod); the cosine is the same table a quarter period on.
const std::array<double, kSamplesPerPeriod>& SineTable() {
  // Filled once, on the first call; initialization of a local static is also safe when threads
  // race for it.
  static const std::array<double, kSamplesPerPeriod> table = [] {
    std::array<double, kSamplesPerPeriod> t{};
    for (int n = 0; n < kSamplesPerPeriod; ++n)
      t[n] = std::sin(2.0 * kPi * n / kSamplesPerPeriod);
    return t;
  }();
  return table;
}

PhaseShape::UnitWave UnitWaveOf(const Spectrum& h) {
  const std::array<double, kSamplesPerPeriod>& sine = SineTable();
  constexpr int kQuarter = kSamplesPerPeriod / 4;
  PhaseShape::UnitWave w;
  std::array<double, kSamplesPerPeriod>& x = w.sorted;
  ForCarried([&](int k) {
    const double peak = std::sqrt(2.0) * h[k].rms;
    const double a = peak * std::cos(h[k].phase);
    const double b = peak * std::sin(h[k].phase);
    for (int n = 0; n < kSamplesPerPeriod; ++n)
      x[n] += a * sine[(k * n) % kSamplesPerPeriod] + b * sine[(k * n + kQuarter) % kSamplesPerPeriod];
  });
  std::sort(x.begin(), x.end());
  w.min = x.front();
  w.max = x.back();
  for (int n = 0; n < kSamplesPerPeriod; ++n) w.below[n + 1] = w.below[n] + x[n];
  return w;
}

/// The waveform dc + scale * unit, for a positive scale: the samples below -dc / scale
/// are the negative ones.
Waveform Scaled(const PhaseShape::UnitWave& unit, double dc, double scale) {
  const auto negative = static_cast<std::size_t>(
      std::lower_bound(unit.sorted.begin(), unit.sorted.end(), -dc / scale) - unit.sorted.begin());
  const double n = kSamplesPerPeriod;
  const double positive = n - static_cast<double>(negative);
  const double sum = unit.below[kSamplesPerPeriod];
  const double rectified =
      dc * (positive - static_cast<double>(negative)) + scale * (sum - 2.0 * unit.below[negative]);
  return {dc + scale * unit.max, dc + scale * unit.min, rectified / n};
}

struct Shapes {
  explicit Shapes(const Content (&content)[std::size(kContent)]) {
    const double lag = 25.0 / kDeg;
    for (int phase_index = 0; phase_index < 3; ++phase_index) {
      const double shift = -2.0 * kPi / 3.0 * phase_index;
      PhaseShape& s = of[phase_index];
      s.u[1] = {1.0, shift};
      s.i[1] = {1.0, shift - lag};
      for (const Content& c : content) {
        s.u[c.order] = {c.voltage, c.order * shift + 0.3};
        s.i[c.order] = {c.current, c.order * (shift - lag) + kPi};
      }
      ForCarried([&](int k) {
        const double d = s.u[k].phase - s.i[k].phase;
        s.cos_d[k] = std::cos(d);
        s.sin_d[k] = std::sin(d);
      });
      s.u_wave = UnitWaveOf(s.u);
      s.i_wave = UnitWaveOf(s.i);
    }
  }
  std::array<PhaseShape, 3> of;
};

const PhaseShape& ShapeOf(int phase_index, Emission harmonics) {
  static const Shapes within(kContent), above(kAboveClassA);
  return (harmonics == Emission::AboveClassA ? above : within).of[phase_index];
}

/// What moves in a measuring channel's signals: the fundamentals' amplitudes.
struct Drive {
  const PhaseShape* shape;
  double u1, i1;
};

Drive DriveOf(int channel, double seconds, Emission harmonics) {
  const int phase_index = (channel - 1) % 3;
  // A slowly breathing load keeps consecutive readings from being identical.
  const double load = 1.0 + 0.02 * std::sin(2.0 * kPi * seconds / 30.0 + channel);
  const double u1 = 230.0 + 0.4 * (phase_index - 1) + 0.3 * std::sin(2.0 * kPi * seconds / 17.0);
  const double i1 = 5.0 * load * (channel > 3 ? 0.8 : 1.0);
  return {&ShapeOf(phase_index, harmonics), u1, i1};
}

/// Writes the orders a drive's signals carry; the others stay as they are (zero).
void Fill(const Drive& d, ChannelSignal& s) {
  s.u[0] = {kDcVoltage, 0.0};
  s.i[0] = {kDcCurrent, 0.0};
  ForCarried([&](int k) {
    s.u[k] = {d.u1 * d.shape->u[k].rms, d.shape->u[k].phase};
    s.i[k] = {d.i1 * d.shape->i[k].rms, d.shape->i[k].phase};
  });
}

/// The orders summed are the carried ones: the others add nothing.
double Rms(const Spectrum& h, bool with_dc) {
  double sum = with_dc ? h[0].rms * h[0].rms : 0.0;
  ForCarried([&](int k) { sum += h[k].rms * h[k].rms; });
  return std::sqrt(sum);
}

// The result lies above -180 and up to 180: remainder can return either end for a half turn, and
// the lower one is folded onto the upper. Channel 3's voltage at -240 degrees reads as 120.
double WrapDegrees(double rad) {
  double d = std::remainder(rad * kDeg, 360.0);
  return d == -180.0 ? 180.0 : d;
}

// True where a range may be given; Evaluate supplies a default when it is left out.
bool NeedsRange(ValueShape s) { return s != ValueShape::Single; }

/// The measuring channels of a display channel, which follow each other.
struct Members {
  int first = 1;
  int count = 1;
};

Members MembersOf(Model model, int display) {
  const ModelTraits& t = TraitsOf(model);
  if (display <= t.measuring) return {display, 1};
  return {1, std::min(3, t.measuring)};
}

}  // namespace

ChannelSignal MeasuredSignal(int channel, double seconds, Emission harmonics) {
  ChannelSignal s;
  Fill(DriveOf(channel, seconds, harmonics), s);
  return s;
}

// Swings between 49.98 and 50.02. Sample works in angle rather than time, so waveform readings do
// not depend on it.
double SignalFrequency(double seconds) { return 50.0 + 0.02 * std::sin(2.0 * kPi * seconds / 47.0); }

const ModelTraits& TraitsOf(Model model) { return kTraits[static_cast<int>(model)]; }

std::vector<int> MemberChannels(Model model, int display) {
  const Members m = MembersOf(model, display);
  std::vector<int> channels;
  for (int c = m.first; c < m.first + m.count; ++c) channels.push_back(c);
  return channels;
}

ValueModel::ValueModel(Model model, Emission harmonics) : model_(model), harmonics_(harmonics) {}

void SignalCache::Entry::Make(int channel, double seconds, Emission harmonics) {
  const Drive d = DriveOf(channel, seconds, harmonics);
  shape_ = d.shape;
  seconds_ = seconds;
  u_scale_ = d.u1;
  i_scale_ = d.i1;
  Fill(d, signal_);
  urms_ = sim::Rms(signal_.u, true);
  irms_ = sim::Rms(signal_.i, true);
  pq_.reset();
  u_wave_.reset();
  i_wave_.reset();
}

double SignalCache::Entry::Rms(bool current, bool with_dc) const {
  return sim::Rms(current ? signal_.i : signal_.u, with_dc);
}

double SignalCache::Entry::Thd(bool current) const {
  const Spectrum& h = current ? signal_.i : signal_.u;
  double sum = 0.0;
  ForCarried([&](int k) {
    if (k >= 2) sum += h[k].rms * h[k].rms;
  });
  return h[1].rms > 0.0 ? 100.0 * std::sqrt(sum) / h[1].rms : 0.0;
}

void SignalCache::Entry::Powers(int k, double& p, double& q) const {
  p = q = 0.0;
  auto add = [&](int h) {
    const double ui = signal_.u[h].rms * signal_.i[h].rms;
    if (ui == 0.0) return;  // an order that carries nothing adds zero
    p += ui * shape_->cos_d[h];
    q += ui * shape_->sin_d[h];
  };
  if (k < 0) {
    ForCarried(add);
  } else if (k > 0) {
    add(k);
  } else {
    p = signal_.u[0].rms * signal_.i[0].rms;
  }
}

void SignalCache::Entry::MakePowers() {
  if (pq_) return;
  double p, q;
  Powers(-1, p, q);
  pq_.emplace(p, q);
}

double SignalCache::Entry::P() {
  MakePowers();
  return pq_->first;
}

double SignalCache::Entry::Q() {
  MakePowers();
  return pq_->second;
}

const Waveform& SignalCache::Entry::Wave(bool current) {
  std::optional<Waveform>& w = current ? i_wave_ : u_wave_;
  if (!w)
    w = current ? Scaled(shape_->i_wave, signal_.i[0].rms, i_scale_)
                : Scaled(shape_->u_wave, signal_.u[0].rms, u_scale_);
  return *w;
}

SignalCache::Entry& SignalCache::At(int channel, double seconds, Emission harmonics) {
  const auto at = static_cast<std::size_t>(channel);
  if (entries_.size() <= at) entries_.resize(at + 1);
  if (!entries_[at]) entries_[at] = std::make_unique<Entry>();
  Entry& e = *entries_[at];
  if (e.seconds() != seconds) e.Make(channel, seconds, harmonics);
  return e;
}

// The match is exact, including case. The pointer refers to static data and needs no release; an
// unknown mnemonic gives nullptr.
const ValueDef* ValueModel::Find(std::string_view mnemonic) {
  for (const ValueDef& v : kValues)
    if (mnemonic == v.mnemonic) return &v;
  return nullptr;
}

int ValueModel::Evaluate(const ValueDef& def, int channel, const std::optional<Range>& range,
                         const ValueInputs& in, std::vector<Word>& out) const {
  const ModelTraits& t = TraitsOf(model_);
  int limit = 0;
  switch (def.address) {
    case ValueAddress::Display: limit = t.display; break;
    case ValueAddress::Analog: limit = t.analog_inputs; break;
    case ValueAddress::Digital: limit = t.digital_inputs; break;
    case ValueAddress::None: limit = 0; break;
  }
  if (def.address == ValueAddress::None ? channel != 0 : (channel < 1 || channel > limit))
    return err::kHeaderSuffix;
  if (range && !NeedsRange(def.shape)) return err::kParameterNotAllowed;

  Range r{0, 0};
  switch (def.shape) {
    case ValueShape::Single: break;
    case ValueShape::Harmonic: r = range.value_or(Range{1, 1}); break;
    case ValueShape::Array32: r = range.value_or(Range{0, 31}); break;
    case ValueShape::Variable: r = range.value_or(Range{1, 1}); break;
  }
  // Half-wave arrays and user variables both count 0..31.
  const int top = def.shape == ValueShape::Harmonic ? kMaxOrder : 31;
  if (NeedsRange(def.shape) && (r.from < 0 || r.to > top || r.from > r.to))
    return err::kDataOutOfRange;

  // Aggregate the member channels: sum channels add powers and average the levels.
  using Entry = SignalCache::Entry;
  const Members members = channel > 0 && def.address == ValueAddress::Display
                              ? MembersOf(model_, channel)
                              : Members{};
  SignalCache own;
  SignalCache& cache = in.cache ? *in.cache : own;
  std::array<Entry*, 3> entries{};
  for (int m = 0; m < members.count; ++m) entries[m] = &cache.At(members.first + m, in.seconds, harmonics_);
  Entry& first = *entries[0];
  const double n = members.count;
  auto mean = [&](auto f) {
    double sum = 0.0;
    for (int m = 0; m < members.count; ++m) sum += f(*entries[m]);
    return sum / n;
  };
  auto total = [&](auto f) { return mean(f) * n; };

  const double urms = mean([](const Entry& e) { return e.urms(); });
  const double irms = mean([](const Entry& e) { return e.irms(); });
  auto power = [&](int k, bool reactive) {
    return total([&](const Entry& e) {
      double p, q;
      e.Powers(k, p, q);
      return reactive ? q : p;
    });
  };
  auto p = [&] { return total([](Entry& e) { return e.P(); }); };
  auto q = [&] { return total([](Entry& e) { return e.Q(); }); };
  const double s_app = n * urms * irms;
  const double hours = in.integration_seconds / 3600.0;

  auto real = [&](double v) { out.push_back(Word::Real(v)); };
  auto wave = [&](bool current) { return first.Wave(current); };

  switch (def.quantity) {
    case kUtrms: real(urms); break;
    case kUac: real(mean([](const Entry& e) { return e.Rms(false, false); })); break;
    case kUdc: real(mean([](const Entry& e) { return e.signal().u[0].rms; })); break;
    case kUpp: { Waveform w = wave(false); real(w.max - w.min); break; }
    case kUrec: real(wave(false).rectified); break;
    case kUcf: { Waveform w = wave(false); real(std::max(w.max, -w.min) / urms); break; }
    case kUff: real(urms / wave(false).rectified); break;
    case kUmax: real(wave(false).max); break;
    case kUmin: real(wave(false).min); break;
    case kItrms: real(irms); break;
    case kIac: real(mean([](const Entry& e) { return e.Rms(true, false); })); break;
    case kIdc: real(mean([](const Entry& e) { return e.signal().i[0].rms; })); break;
    case kIpp: { Waveform w = wave(true); real(w.max - w.min); break; }
    case kIrec: real(wave(true).rectified); break;
    case kIcf: { Waveform w = wave(true); real(std::max(w.max, -w.min) / irms); break; }
    case kIff: real(irms / wave(true).rectified); break;
    case kImax: real(wave(true).max); break;
    case kImin: real(wave(true).min); break;
    case kIinr: real(1.6 * wave(true).max); break;
    case kFreq: real(SignalFrequency(in.seconds)); break;
    case kP: real(p()); break;
    case kQ: real(q()); break;
    case kS: real(s_app); break;
    case kPf: real(s_app > 0.0 ? p() / s_app : 0.0); break;
    case kZ: real(urms / irms); break;
    case kRser: real(p() / n / (irms * irms)); break;
    case kXser: real(q() / n / (irms * irms)); break;
    case kEp: real(p() * hours); break;
    case kEq: real(q() * hours); break;
    case kEs: real(s_app * hours); break;
    case kEi: real(n * irms * hours); break;
    case kIntr:
      out.push_back(Word::Int(static_cast<std::int32_t>(in.integration_seconds * 1000.0)));
      break;
    case kCount: real(in.cycles); break;
    case kAnalog: real(1.0 + 0.5 * channel + 0.01 * std::sin(in.seconds)); break;
    case kDigitalWord:
      out.push_back(Word::Int(static_cast<std::int32_t>(in.digital_word)));
      break;
    case kDigitalFreq: real(1000.0 * channel); break;
    case kVariable:
      for (int k = r.from; k <= r.to; ++k) {
        const bool set = k >= 1 && k <= static_cast<int>(in.variables.size()) && in.variables[k - 1];
        real(set ? *in.variables[k - 1] : k + 0.25);
      }
      break;
    case kUphi: real(WrapDegrees(first.signal().u[1].phase)); break;
    case kIphi: real(WrapDegrees(first.signal().i[1].phase)); break;
    case kInca: out.push_back(Word::Int(q() >= 0.0 ? 1 : 0)); break;
    case kHiam:
    case kHuam:
    case kHiph:
    case kHuph:
    case kHpam:
    case kHqam:
    case kHsam:
      for (int k = r.from; k <= r.to; ++k) {
        const ChannelSignal& s = first.signal();
        switch (def.quantity) {
          case kHiam: real(mean([&](const Entry& e) { return e.signal().i[k].rms; })); break;
          case kHuam: real(mean([&](const Entry& e) { return e.signal().u[k].rms; })); break;
          case kHiph: real(s.i[k].rms != 0.0 ? WrapDegrees(s.i[k].phase) : 0.0); break;
          case kHuph: real(s.u[k].rms != 0.0 ? WrapDegrees(s.u[k].phase) : 0.0); break;
          case kHpam: real(power(k, false)); break;
          case kHqam: real(power(k, true)); break;
          default:
            real(total([&](const Entry& e) { return e.signal().u[k].rms * e.signal().i[k].rms; }));
            break;
        }
      }
      break;
    case kHihd: real(mean([](const Entry& e) { return e.Thd(true); })); break;
    case kHuhd: real(mean([](const Entry& e) { return e.Thd(false); })); break;
    case kFlms:
    case kFlrm:
    case kFsrm:
    case kFlph:
    case kFldc:
      for (int k = r.from; k <= r.to; ++k) {
        const double ripple = 1.0 + 0.002 * std::sin(2.0 * kPi * k / 32.0);
        switch (def.quantity) {
          case kFlms: real(0.2 + 0.05 * std::sin(2.0 * kPi * k / 32.0)); break;
          case kFlrm: real(urms * ripple); break;
          case kFsrm: real(irms * ripple); break;
          case kFlph: real(p() * ripple * ripple); break;
          default: real(0.2 * (ripple - 1.0) * 100.0); break;
        }
      }
      break;
    case kFlst: real(0.35); break;
    case kFldx: real(0.42); break;                     // largest relative voltage change, %
    case kFllt: real(0.31); break;                     // long-term flicker severity
    case kFlmo: real(0.2); break;                      // instantaneous flicker sensation
    case kFltr: real(0.0); break;                      // time d(t) stayed above its limit, ms
    case kFstr: real(600.0 - std::fmod(in.seconds, 600.0)); break;  // left of the 10 min
    // Means over the integration equal the readings of a steady load.
    case kPm: real(p()); break;
    case kSm: real(s_app); break;
    case kQm: real(q()); break;
    case kPhi: real(std::atan2(q(), p()) * kDeg); break;
  }
  return 0;
}

}  // namespace sim
