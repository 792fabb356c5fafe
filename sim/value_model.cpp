/*
 * Computes an analyzer's readings from a synthetic supply and load that depend only on channel and
 * time, so the same instant gives the same numbers again. A query passes from Find, which yields
 * the table entry, to Evaluate, which checks channel and range, gathers the member channels'
 * spectra from a SignalCache and appends the resulting words. RMS values, powers and distortion
 * come straight from the spectra. Peaks and rectified means need a sampled period, which is made
 * on first use and kept in the cache entry. A cache holds one instant at a time.
 */
#include "sim/value_model.h"

#include <algorithm>
#include <cmath>
#include <functional>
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
// An order above kTabledOrders would still be sampled correctly, but through the slower indexed
// loop in Sample.
constexpr Content kContent[] = {
    {3, 0.18, 0.008}, {5, 0.09, 0.022}, {7, 0.05, 0.010}, {9, 0.03, 0.004},
    {11, 0.02, 0.006}, {13, 0.012, 0.003}, {15, 0.006, 0.001},
};

}  // namespace

// Index 0 of a spectrum is the direct component, index k the harmonic of order k, with RMS
// magnitudes and phases in radians. Channels count from 1 and repeat the three phases: channel 4
// has the phase of channel 1 again, at 0.8 of the current level.
ChannelSignal MeasuredSignal(int channel, double seconds) {
  const int phase_index = (channel - 1) % 3;
  // Channels 1, 2 and 3 get 0, -120 and -240 degrees.
  const double shift = -2.0 * kPi / 3.0 * phase_index;
  // A slowly breathing load keeps consecutive readings from being identical.
  const double load = 1.0 + 0.02 * std::sin(2.0 * kPi * seconds / 30.0 + channel);
  // The three phases centre on 229.6, 230.0 and 230.4, each swinging by 0.3.
  const double u1 = 230.0 + 0.4 * (phase_index - 1) + 0.3 * std::sin(2.0 * kPi * seconds / 17.0);
  const double i1 = 5.0 * load * (channel > 3 ? 0.8 : 1.0);
  // The current trails the voltage by 25 degrees, which makes the fundamental's reactive power
  // positive: Powers yields about 0.906 of the product as p and 0.423 as q.
  const double lag = 25.0 / kDeg;

  ChannelSignal s;
  s.u[0] = {0.02, 0.0};
  s.i[0] = {0.003, 0.0};
  s.u[1] = {u1, shift};
  s.i[1] = {i1, shift - lag};
  for (const Content& c : kContent) {
    // Both phases turn by the order times the channel's shift, so the channels show the same wave
    // shape displaced in time. The shift cancels in the difference that Powers takes, leaving
    // order * lag + 0.3 - pi.
    s.u[c.order] = {u1 * c.voltage, c.order * shift + 0.3};
    s.i[c.order] = {i1 * c.current, c.order * (shift - lag) + kPi};
  }
  return s;
}

// Swings between 49.98 and 50.02. Sample works in angle rather than time, so waveform readings do
// not depend on it.
double SignalFrequency(double seconds) { return 50.0 + 0.02 * std::sin(2.0 * kPi * seconds / 47.0); }

namespace {

// Different orders are orthogonal over a period, so their squares add: magnitudes 3 and 4 give 5.
// Without the direct component this is the AC value.
double Rms(const Spectrum& h, bool with_dc) {
  double sum = with_dc ? h[0].rms * h[0].rms : 0.0;
  for (int k = 1; k <= kMaxOrder; ++k) sum += h[k].rms * h[k].rms;
  return std::sqrt(sum);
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

/// The orders with a table of their own below: every order the signals carry.
constexpr int kTabledOrders = 15;

/// sin(2 pi k n / kSamplesPerPeriod) and the cosine, as consecutive samples n of order
/// k: the same table entries the per-sample index would pick, laid out so that the
/// sampling loop runs straight through memory.
struct OrderTable {
  std::array<double, kSamplesPerPeriod> sine, cosine;
};
const std::array<OrderTable, kTabledOrders + 1>& OrderTables() {
  // Element 0 stays zero and is not read, because Sample adds the direct component itself.
  // Indexing by order directly keeps k free of an offset.
  static const std::array<OrderTable, kTabledOrders + 1> tables = [] {
    const std::array<double, kSamplesPerPeriod>& sine = SineTable();
    constexpr int kQuarter = kSamplesPerPeriod / 4;
    std::array<OrderTable, kTabledOrders + 1> t{};
    for (int k = 1; k <= kTabledOrders; ++k)
      for (int n = 0; n < kSamplesPerPeriod; ++n) {
        // The product wraps into the one stored period: order 3 at n = 300 gives 900 % 720 = 180,
        // the sine's peak.
        t[k].sine[n] = sine[(k * n) % kSamplesPerPeriod];
        t[k].cosine[n] = sine[(k * n + kQuarter) % kSamplesPerPeriod];
      }
    return t;
  }();
  return tables;
}

// Rebuilds one period from the spectrum and reduces it to its extremes and its mean absolute
// value; the samples themselves are not kept.
Waveform Sample(const Spectrum& h) {
  // sin(k theta + phase) = sin(k theta) cos(phase) + cos(k theta) sin(phase): with the
  // phase split once per order, every sample is table look-ups and products.
  const std::array<double, kSamplesPerPeriod>& sine = SineTable();
  const std::array<OrderTable, kTabledOrders + 1>& tables = OrderTables();
  constexpr int kQuarter = kSamplesPerPeriod / 4;
  std::array<double, kSamplesPerPeriod> x;
  // The direct component is a plain level, with no phase and no factor from RMS to peak.
  x.fill(h[0].rms);
  for (int k = 1; k <= kMaxOrder; ++k) {
    if (h[k].rms == 0.0) continue;
    const double peak = std::sqrt(2.0) * h[k].rms;
    const double a = peak * std::cos(h[k].phase);
    const double b = peak * std::sin(h[k].phase);
    if (k <= kTabledOrders) {
      const OrderTable& t = tables[k];
      for (int n = 0; n < kSamplesPerPeriod; ++n) x[n] += a * t.sine[n] + b * t.cosine[n];
      continue;
    }
    // Running indices replace the multiplication and modulo of the tabled version.
    int at = 0;             // k n, modulo the period
    int at_cos = kQuarter;  // the same a quarter period on
    for (int n = 0; n < kSamplesPerPeriod; ++n) {
      x[n] += a * sine[at] + b * sine[at_cos];
      // One subtraction is enough while k does not exceed the period length: for order 17, index
      // 714 steps to 731 and wraps to 11.
      if ((at += k) >= kSamplesPerPeriod) at -= kSamplesPerPeriod;
      if ((at_cos += k) >= kSamplesPerPeriod) at_cos -= kSamplesPerPeriod;
    }
  }
  // Start values outside the range of the samples, so that the first sample replaces both.
  Waveform w{-1e300, 1e300, 0.0};
  for (double v : x) {
    w.max = std::max(w.max, v);
    w.min = std::min(w.min, v);
    w.rectified += std::fabs(v);
  }
  w.rectified /= kSamplesPerPeriod;
  return w;
}

// Percent of the fundamental, without the direct component; the current shares of kContent give
// about 21.1. A missing fundamental gives 0 instead of a division by zero.
double Thd(const Spectrum& h) {
  double sum = 0.0;
  for (int k = 2; k <= kMaxOrder; ++k) sum += h[k].rms * h[k].rms;
  return h[1].rms > 0.0 ? 100.0 * std::sqrt(sum) / h[1].rms : 0.0;
}

/// Power of one order (or all orders with k < 0).
void Powers(const ChannelSignal& s, int k, double& p, double& q) {
  p = q = 0.0;
  // A negative k sums orders 1 to kMaxOrder; order 0 is reached only by asking for k = 0.
  const int lo = k < 0 ? 1 : k;
  const int hi = k < 0 ? kMaxOrder : k;
  for (int h = lo; h <= hi; ++h) {
    const double ui = s.u[h].rms * s.i[h].rms;
    if (ui == 0.0) continue;  // most orders carry nothing; their terms add zero
    // Positive when the current lags, which is what gives q its sign and INCA its answer.
    const double d = s.u[h].phase - s.i[h].phase;
    p += ui * std::cos(d);
    q += ui * std::sin(d);
  }
  // A direct component has no phase, so the plain product replaces what the loop left in p.
  if (k == 0) p = s.u[0].rms * s.i[0].rms;
}

// The result lies above -180 and up to 180: remainder can return either end for a half turn, and
// the lower one is folded onto the upper. Channel 3's voltage at -240 degrees reads as 120.
double WrapDegrees(double rad) {
  double d = std::remainder(rad * kDeg, 360.0);
  return d == -180.0 ? 180.0 : d;
}

// True where a range may be given; Evaluate supplies a default when it is left out.
bool NeedsRange(ValueShape s) { return s != ValueShape::Single; }

}  // namespace

const ModelTraits& TraitsOf(Model model) { return kTraits[static_cast<int>(model)]; }

// Displays numbered above the measuring channels are sums over the first three channels, or fewer
// if the model has fewer. With 4 measuring channels, display 4 yields {4} and display 6 yields {1,
// 2, 3}.
std::vector<int> MemberChannels(Model model, int display) {
  const ModelTraits& t = TraitsOf(model);
  if (display <= t.measuring) return {display};
  std::vector<int> m;
  for (int c = 1; c <= std::min(3, t.measuring); ++c) m.push_back(c);
  return m;
}

ValueModel::ValueModel(Model model) : model_(model) {}

// Members are initialized in the order of their declaration, so signal must be declared before
// urms and irms, which read it. The waveforms are left for Evaluate to fill when a reading needs
// them.
SignalCache::Entry::Entry(int channel, double seconds)
    : signal(MeasuredSignal(channel, seconds)),
      urms(Rms(signal.u, true)),
      irms(Rms(signal.i, true)) {
  Powers(signal, -1, p, q);
}

// The reference holds until a call with a different time, which discards the entries. Growing the
// vector moves only the owning pointers, not the entries behind them. The channel must not be
// negative, as it is used as the index.
SignalCache::Entry& SignalCache::At(int channel, double seconds) {
  // The comparison is exact: the slightest difference in time starts over, so readings of
  // different instants never mix.
  if (seconds != seconds_) {
    entries_.clear();
    seconds_ = seconds;
  }
  const auto at = static_cast<std::size_t>(channel);
  if (entries_.size() <= at) entries_.resize(at + 1);
  if (!entries_[at]) entries_[at] = std::make_unique<Entry>(channel, seconds);
  return *entries_[at];
}

// The match is exact, including case. The pointer refers to static data and needs no release; an
// unknown mnemonic gives nullptr.
const ValueDef* ValueModel::Find(std::string_view mnemonic) {
  for (const ValueDef& v : kValues)
    if (mnemonic == v.mnemonic) return &v;
  return nullptr;
}

// Returns 0 after appending to out, or a negative error number with out untouched, since the
// checks all precede the first append. A single value adds one word, a range to - from + 1 words;
// words already in out stay.
int ValueModel::Evaluate(const ValueDef& def, int channel, std::optional<Range> range,
                         const ValueInputs& in, std::vector<Word>& out) const {
  const ModelTraits& t = TraitsOf(model_);
  int limit = 0;
  switch (def.address) {
    case ValueAddress::Display: limit = t.display; break;
    case ValueAddress::Analog: limit = t.analog_inputs; break;
    case ValueAddress::Digital: limit = t.digital_inputs; break;
    case ValueAddress::None: limit = 0; break;
  }
  // A value without an address must come with channel 0; the others count from 1 to the model's
  // limit.
  if (def.address == ValueAddress::None ? channel != 0 : (channel < 1 || channel > limit))
    return err::kHeaderSuffix;
  if (range && !NeedsRange(def.shape)) return err::kParameterNotAllowed;

  Range r{0, 0};
  // Ranges include both ends. Without one, a harmonic value reads the fundamental, a half-wave
  // array all 32 entries and VAR its variable 1.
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
  const std::vector<int> members = channel > 0 && def.address == ValueAddress::Display
                                       ? MemberChannels(model_, channel)
                                       : std::vector<int>{1};
  // Without a cache from the caller, spectra and waveforms are shared only within this call. It is
  // declared ahead of the entries that point into it.
  SignalCache own;
  SignalCache& cache = in.cache ? *in.cache : own;
  std::vector<SignalCache::Entry*> entries;
  // Each lookup uses the same time, so fetching a later member cannot discard the entries already
  // collected.
  for (int m : members) entries.push_back(&cache.At(m, in.seconds));
  std::vector<std::reference_wrapper<const ChannelSignal>> sig;
  for (const SignalCache::Entry* e : entries) sig.emplace_back(e->signal);
  // For a sum display, phases and waveform readings come from this first member, while RMS levels
  // are averaged and powers added. The list has at least one member, so front is valid.
  const ChannelSignal& first = sig.front();
  const double n = static_cast<double>(sig.size());
  auto mean = [&](auto f) {
    double sum = 0.0;
    for (const ChannelSignal& s : sig) sum += f(s);
    return sum / n;
  };
  auto total = [&](auto f) { return mean(f) * n; };
  auto mean_of = [&](double SignalCache::Entry::*field) {
    double sum = 0.0;
    for (const SignalCache::Entry* e : entries) sum += e->*field;
    return sum / n;
  };

  const double urms = mean_of(&SignalCache::Entry::urms);
  const double irms = mean_of(&SignalCache::Entry::irms);
  // Power of a single order, added over the members; the harmonic queries use it, whereas the
  // overall p and q come from the cached sums.
  auto power = [&](int k, bool reactive) {
    return total([&](const ChannelSignal& s) {
      double p, q;
      Powers(s, k, p, q);
      return reactive ? q : p;
    });
  };
  // Multiplying by n turns the mean back into the sum over the members.
  const double p = mean_of(&SignalCache::Entry::p) * n;
  const double q = mean_of(&SignalCache::Entry::q) * n;
  const double s_app = n * urms * irms;
  // Energies are per hour: 1800 seconds of integration give 0.5, so a steady power of 1000 reads
  // as 500.
  const double hours = in.integration_seconds / 3600.0;
  const double freq = SignalFrequency(in.seconds);

  auto real = [&](double v) { out.push_back(Word::Real(v)); };
  auto wave = [&](bool current) {
    SignalCache::Entry& e = *entries.front();
    std::optional<Waveform>& w = current ? e.i_wave : e.u_wave;
    // Sampling is the costly step, so its result is stored in the cache entry: UPP followed by UCF
    // at the same instant on a shared cache samples once.
    if (!w) w = Sample(current ? e.signal.i : e.signal.u);
    return *w;
  };

  switch (def.quantity) {
    case kUtrms: real(urms); break;
    case kUac: real(mean([](const ChannelSignal& s) { return Rms(s.u, false); })); break;
    case kUdc: real(mean([](const ChannelSignal& s) { return s.u[0].rms; })); break;
    case kUpp: { Waveform w = wave(false); real(w.max - w.min); break; }
    case kUrec: real(wave(false).rectified); break;
    // The crest factor takes the larger of the two peaks; min is negated because the lower peak is
    // negative.
    case kUcf: { Waveform w = wave(false); real(std::max(w.max, -w.min) / urms); break; }
    case kUff: real(urms / wave(false).rectified); break;
    case kUmax: real(wave(false).max); break;
    case kUmin: real(wave(false).min); break;
    case kItrms: real(irms); break;
    case kIac: real(mean([](const ChannelSignal& s) { return Rms(s.i, false); })); break;
    case kIdc: real(mean([](const ChannelSignal& s) { return s.i[0].rms; })); break;
    case kIpp: { Waveform w = wave(true); real(w.max - w.min); break; }
    case kIrec: real(wave(true).rectified); break;
    case kIcf: { Waveform w = wave(true); real(std::max(w.max, -w.min) / irms); break; }
    case kIff: real(irms / wave(true).rectified); break;
    case kImax: real(wave(true).max); break;
    case kImin: real(wave(true).min); break;
    case kIinr: real(1.6 * wave(true).max); break;
    case kFreq: real(freq); break;
    case kP: real(p); break;
    case kQ: real(q); break;
    case kS: real(s_app); break;
    case kPf: real(s_app > 0.0 ? p / s_app : 0.0); break;
    // Relies on the current never being zero: the generated fundamental does not fall below 5.0 *
    // 0.98 * 0.8 = 3.92.
    case kZ: real(urms / irms); break;
    // Power per member over the squared current: a total of 3000 from three members at 5.0 gives
    // 1000 / 25 = 40.
    case kRser: real(p / n / (irms * irms)); break;
    case kXser: real(q / n / (irms * irms)); break;
    case kEp: real(p * hours); break;
    case kEq: real(q * hours); break;
    case kEs: real(s_app * hours); break;
    case kEi: real(n * irms * hours); break;
    case kIntr:
      // Milliseconds with the fraction cut off: 2.5 seconds give 2500.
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
        // Variables count from 1 but are stored from 0, so index 0 has no storage. It and unset
        // variables read as k + 0.25, such as 7.25 for variable 7, which shows which index was
        // asked for.
        const bool set = k >= 1 && k <= static_cast<int>(in.variables.size()) && in.variables[k - 1];
        real(set ? *in.variables[k - 1] : k + 0.25);
      }
      break;
    case kUphi: real(WrapDegrees(first.u[1].phase)); break;
    case kIphi: real(WrapDegrees(first.i[1].phase)); break;
    // 1 for a lagging current or no reactive power at all, 0 for a leading one.
    case kInca: out.push_back(Word::Int(q >= 0.0 ? 1 : 0)); break;
    case kHiam:
    case kHuam:
    case kHiph:
    case kHuph:
    case kHpam:
    case kHqam:
    case kHsam:
      for (int k = r.from; k <= r.to; ++k) {
        const ChannelSignal& s = first;
        switch (def.quantity) {
          case kHiam: real(mean([&](const ChannelSignal& c) { return c.i[k].rms; })); break;
          case kHuam: real(mean([&](const ChannelSignal& c) { return c.u[k].rms; })); break;
          // An order of zero magnitude reports 0 degrees, whatever its phase field holds.
          case kHiph: real(s.i[k].rms != 0.0 ? WrapDegrees(s.i[k].phase) : 0.0); break;
          case kHuph: real(s.u[k].rms != 0.0 ? WrapDegrees(s.u[k].phase) : 0.0); break;
          case kHpam: real(power(k, false)); break;
          case kHqam: real(power(k, true)); break;
          // Only HSAM gets here: each member's product of magnitudes, without regard to phase.
          default:
            real(total([&](const ChannelSignal& c) { return c.u[k].rms * c.i[k].rms; }));
            break;
        }
      }
      break;
    case kHihd: real(mean([](const ChannelSignal& s) { return Thd(s.i); })); break;
    case kHuhd: real(mean([](const ChannelSignal& s) { return Thd(s.u); })); break;
    case kFlms:
    case kFlrm:
    case kFsrm:
    case kFlph:
    case kFldc:
      for (int k = r.from; k <= r.to; ++k) {
        // One sine cycle across the 32 entries, 0.2 percent high at its peak: k = 8 gives 1.002.
        // FLPH applies it twice, as power follows both voltage and current.
        const double ripple = 1.0 + 0.002 * std::sin(2.0 * kPi * k / 32.0);
        switch (def.quantity) {
          case kFlms: real(0.2 + 0.05 * std::sin(2.0 * kPi * k / 32.0)); break;
          case kFlrm: real(urms * ripple); break;
          case kFsrm: real(irms * ripple); break;
          case kFlph: real(p * ripple * ripple); break;
          default: real(0.2 * (ripple - 1.0) * 100.0); break;
        }
      }
      break;
    case kFlst: real(0.35); break;
    case kFldx: real(0.42); break;                     // largest relative voltage change, %
    case kFllt: real(0.31); break;                     // long-term flicker severity
    case kFlmo: real(0.2); break;                      // instantaneous flicker sensation
    case kFltr: real(0.0); break;                      // time d(t) stayed above its limit, ms
    // Counts down and restarts: 605 seconds read as 595, and an exact multiple of 600 reads as
    // 600, not 0.
    case kFstr: real(600.0 - std::fmod(in.seconds, 600.0)); break;  // left of the 10 min
    // Means over the integration equal the readings of a steady load.
    case kPm: real(p); break;
    case kSm: real(s_app); break;
    case kQm: real(q); break;
    // atan2 keeps the quadrant for negative p and needs no division, so p = 0 is covered too.
    case kPhi: real(std::atan2(q, p) * kDeg); break;
  }
  return 0;
}

}  // namespace sim
