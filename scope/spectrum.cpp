#include "scope/spectrum.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <thread>

#include "scope/line_sums.h"
#include "scope/phase.h"
#include "scope/transform.h"

namespace scope {
namespace {

// Windows shorter than this many sample-lines are not worth starting threads for.
constexpr double kThreadedWork = 1 << 22;

// Processor time per sample of the real transform (per log2 n) and per sample and line
// of the blocked sums, in units of the latter; bench/scope on one machine gave about
// 0.26 ns (measured plans) and 0.14 ns. Lengths with a large prime factor transform slower: 2.4 times
// for 2001080 = 2^3 × 5 × 50027, 11 times for the prime 10^6 + 3, against 2^21 and 10^6.
constexpr double kTransformPerSampleLog = 1.9;
constexpr double kRecurrencePerSampleLine = 1.0;

double PrimeFactorPenalty(std::int64_t n) {
  std::int64_t largest = 1;
  for (std::int64_t d = 2; d * d <= n; ++d)
    while (n % d == 0) {
      largest = d;
      n /= d;
    }
  largest = std::max(largest, n);
  return largest <= 16 ? 1.0 : largest <= 100000 ? 3.0 : 10.0;
}

bool UseTransform(SpectrumMethod method, std::int64_t step, std::int64_t n, std::int64_t lines) {
  if (step % 1000 != 0 || method == SpectrumMethod::Recurrence) return false;
  if (method == SpectrumMethod::Transform) return true;
  const double samples = static_cast<double>(n);
  const double recurrence = samples * static_cast<double>(lines) * kRecurrencePerSampleLine;
  const double transform = samples * kTransformPerSampleLog * std::log2(samples) * PrimeFactorPenalty(n);
  return transform < recurrence;
}

std::complex<double> Turn(std::uint64_t r, std::uint64_t m) { return std::polar(1.0, TurnAngle(r, m)); }

// Lines whose rotation factor is carried from line to line before it is re-seeded.
constexpr std::int64_t kTurnReseed = 256;

// Σ_{k=a}^{a+n−1} x[k] e^{+2πi b k / n} / n from the window's transform X (FFTW's e^{−i}):
// for real x that is e^{2πi b a / n} × conj(X[b]) / n, and X[n − b] = conj(X[b]). Writes
// the cosine sums to `sc`, the sine sums to `ss`, and notes the lines on 0 or n/2.
void SumsFromBins(const RealTransform& bins, std::int64_t n, std::int64_t a, LineRange lines,
                  std::int64_t bins_per_line, double* sc, double* ss, std::vector<std::int64_t>* own_conjugate) {
  const auto un = static_cast<std::uint64_t>(n), ua = static_cast<std::uint64_t>(a);
  const std::uint64_t m = static_cast<std::uint64_t>(bins_per_line) % un;
  std::uint64_t b = MulMod(static_cast<std::uint64_t>(lines.first), m, un);
  // e^{2πi b a / n} moves on by e^{2πi m a / n} from line to line.
  const std::complex<double> advance = Turn(MulMod(m, ua, un), un);
  std::complex<double> turn;
  const double scale = 1.0 / static_cast<double>(n);
  if (a == 0 && m == 1 && b + static_cast<std::uint64_t>(lines.count) <= un / 2 + 1) {
    // Consecutive bins from the window's first sample: conj(X[b]) / n in one straight
    // loop over the pairs, on vector units.
    const double* x = bins.Data() + 2 * b;
    for (std::int64_t j = 0; j < lines.count; ++j) {
      sc[j] = x[2 * j] * scale;
      ss[j] = -x[2 * j + 1] * scale;
    }
    for (const std::int64_t j : {std::int64_t{0}, lines.count - 1})
      if ((b + static_cast<std::uint64_t>(j) == 0 || 2 * (b + static_cast<std::uint64_t>(j)) == un) &&
          (own_conjugate->empty() || own_conjugate->back() != j))
        own_conjugate->push_back(j);
    return;
  }
  for (std::int64_t j = 0; j < lines.count; ++j) {
    std::complex<double> x = b <= un / 2 ? std::conj(bins.Bin(b)) : bins.Bin(un - b);
    if (a != 0) {
      turn = j % kTurnReseed == 0 ? Turn(MulMod(b, ua, un), un) : turn * advance;
      x *= turn;
    }
    sc[j] = x.real() * scale;
    ss[j] = x.imag() * scale;
    if (b == 0 || 2 * b == un) own_conjugate->push_back(j);
    b += m;
    if (b >= un) b -= un;
  }
}

// Turns the sums (cosine in `amplitude`, sine in `phase`) into RMS amplitudes and phases
// in degrees. A line at 0 Hz or fs / 2 (or an alias of either) is its own conjugate: its
// sum holds the whole component, whose RMS value is the sum's magnitude, without √2.
// This loop takes most of a spectrum's time at natural spacing besides the transform, so
// machines with 4-wide vectors run a clone of their own (as the line sums do; not in
// the thread sanitizer's build, whose run-time is not up when the clone is chosen).
#if defined(__GNUC__) && defined(__x86_64__) && defined(__linux__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
void AmplitudesAndPhases(double* amp, double* ph, std::size_t count) {
  for (std::size_t j = 0; j < count; ++j) {
    const double sc = amp[j], ss = ph[j];
    amp[j] = std::numbers::sqrt2 * std::sqrt(sc * sc + ss * ss);
    ph[j] = PhaseDegrees(ss, sc);
  }
}

void FinishLines(std::vector<double>* amplitude, std::vector<double>* phase,
                 const std::vector<std::int64_t>& own_conjugate) {
  AmplitudesAndPhases(amplitude->data(), phase->data(), amplitude->size());
  for (const std::int64_t j : own_conjugate) (*amplitude)[static_cast<std::size_t>(j)] /= std::numbers::sqrt2;
}

int Threads(int asked) {
  if (asked > 0) return asked;
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace

std::int64_t WindowStart(std::span<const float> samples, bool zero_cross) {
  if (!zero_cross) return 0;
  for (std::size_t i = 0; i + 1 < samples.size(); ++i)
    if (samples[i] < 0 && samples[i + 1] > 0) return static_cast<std::int64_t>(i);
  return 0;
}

std::int64_t StepFactor(double df, double fs, std::int64_t n) {
  if (!(df > 0 && std::isfinite(df) && fs > 0 && std::isfinite(fs) && n > 0)) return -1;
  const double v = 1000.0 * df * static_cast<double>(n) / fs;
  if (!(v < 0x1p62)) return -1;
  // The ratio counts as the whole number it is meant to be only within what holding df
  // and the resolution fs / n as 32-bit floats moves it by (a spacing taken from a float
  // field, the natural spacing computed in single precision), and a few steps of this
  // double arithmetic: 19999.998 thousandths stay 19999, 999.99994 of a float natural
  // spacing become 1000.
  const double r = fs / static_cast<double>(n);
  const double held = std::fabs(df - static_cast<float>(df)) / df + std::fabs(r - static_cast<float>(r)) / r;
  // A thousandth more than that rounding for what the double arithmetic adds to it.
  const double tolerance = v * held * 1.001 + 8 * (std::nextafter(v, INFINITY) - v);
  const double whole = std::nearbyint(v);
  if (std::fabs(v - whole) <= tolerance) return static_cast<std::int64_t>(whole);
  return static_cast<std::int64_t>(std::floor(v));
}

LineRange SelectLines(bool zero_cross, std::int64_t n, double fmin, double fmax, double df) {
  const std::int64_t half = std::max<std::int64_t>(n, 0) / 2;
  if (!zero_cross) return {0, half};
  if (!(df > 0 && std::isfinite(df))) return {};
  const double low = fmin - df, high = fmax - df;
  if (std::isnan(low) || std::isnan(high)) return {};
  // i × df grows with i, so the lines form one run; start from the quotients and step
  // to the exact edges of the strict comparisons.
  const auto above = [&](std::int64_t i) { return static_cast<double>(i) * df > low; };
  const auto below = [&](std::int64_t i) { return static_cast<double>(i) * df < high; };
  const auto guess = [&](double q) {
    return static_cast<std::int64_t>(std::clamp(q, 0.0, static_cast<double>(half)));
  };
  std::int64_t first = guess(std::floor(low / df) + 1);
  while (first > 0 && above(first - 1)) --first;
  while (first < half && !above(first)) ++first;
  std::int64_t end = guess(std::ceil(high / df));
  while (end < half && below(end)) ++end;
  while (end > 0 && !below(end - 1)) --end;
  return {first, std::max<std::int64_t>(0, end - first)};
}

std::vector<double> LineFrequencies(bool zero_cross, double fs, std::int64_t n, double fmin, double fmax,
                                    double df) {
  const LineRange lines = SelectLines(zero_cross, n, fmin, fmax, df);
  std::vector<double> f(static_cast<std::size_t>(lines.count));
  for (std::int64_t j = 0; j < lines.count; ++j) {
    const auto i = static_cast<double>(lines.first + j);
    f[static_cast<std::size_t>(j)] = zero_cross ? i * df : i * fs / static_cast<double>(n);
  }
  return f;
}

AnalysisWindow ChooseWindow(bool zero_cross, bool natural_spacing, double fs, double f, int periods,
                            std::int64_t n0) {
  AnalysisWindow w;
  w.periods = periods;
  const auto spacing = [&](std::int64_t length) {
    return length > 0 ? fs / static_cast<double>(length) : 0.0;
  };
  if (!zero_cross) {
    w.window_length = std::max<std::int64_t>(n0, 0);
    w.df = spacing(w.window_length);
    return w;
  }
  if (!(f > 0 && std::isfinite(f))) {
    w.status = kSpectrumNoSignalFrequency;
    return w;
  }
  // fs × P is exact, so a whole number of samples per P periods is not lost to rounding.
  const auto span = [&](int p) { return std::trunc(fs * std::max(p, 0) / f); };
  double length = span(periods);
  if (length > static_cast<double>(n0)) {
    w.periods_adjusted = true;
    // Fewer than two periods captured gives 0 periods, never a negative count.
    w.periods = static_cast<int>(std::max(0.0, std::trunc(f * static_cast<double>(n0) / fs - 1.0)));
    length = span(w.periods);
  }
  w.window_length = static_cast<std::int64_t>(length);
  w.df = natural_spacing ? spacing(w.window_length) : f;
  return w;
}

int ProgressPercent(std::int64_t done, std::int64_t expected) {
  if (expected <= 0) return 100;
  return static_cast<int>(std::clamp<std::int64_t>(100 * done / expected, 0, 100));
}

int ComputeSpectrum(std::span<const float> samples, const SpectrumRequest& request, Spectrum* out) {
  // The output's vectors keep their room, so recomputing an item allocates nothing there.
  const auto fail = [out](int status) {
    out->amplitude.clear();
    out->phase.clear();
    out->start = out->n = out->step = out->first_line = 0;
    return status;
  };
  fail(kSpectrumOk);
  if (!(request.fs > 0 && std::isfinite(request.fs))) return kSpectrumBadArgument;
  if (request.zero_cross && request.window_length < 0) return kSpectrumBadArgument;
  const auto n0 = static_cast<std::int64_t>(samples.size());
  const std::int64_t start = WindowStart(samples, request.zero_cross);
  const std::int64_t n = request.zero_cross ? request.window_length : n0;
  if (n > n0 - start) return kSpectrumWindowPastData;
  out->start = start;
  out->n = n;
  if (n / 2 == 0) return kSpectrumOk;
  const std::int64_t q = StepFactor(request.df, request.fs, n);
  if (q < 0) return fail(kSpectrumBadArgument);
  const LineRange lines = SelectLines(request.zero_cross, n, request.fmin, request.fmax, request.df);
  out->step = q;
  out->first_line = lines.first;
  if (lines.count == 0) return kSpectrumOk;
  const auto stopped = [&] { return request.cancel != nullptr && request.cancel->load(); };
  if (stopped()) return fail(kSpectrumCancelled);

  const auto count = static_cast<std::size_t>(lines.count);
  out->amplitude.resize(count);
  out->phase.resize(count);
  std::vector<std::int64_t> own_conjugate;
  // Line i turns by i × q / (1000 n) of a circle per sample; kept as an exact fraction.
  const auto modulus = static_cast<std::uint64_t>(1000 * n);
  const std::uint64_t step = static_cast<std::uint64_t>(q) % modulus;
  if (UseTransform(request.method, q, n, lines.count)) {
    // The bins' buffer stays with the thread, so recomputing at the same length neither
    // allocates nor faults in fresh pages.
    thread_local RealTransform bins;
    if (!bins.Run(samples.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(n))))
      return fail(kSpectrumTransformFailed);
    if (stopped()) return fail(kSpectrumCancelled);
    SumsFromBins(bins, n, start, lines, q / 1000, out->amplitude.data(), out->phase.data(), &own_conjugate);
    if (request.progress && !request.progress(lines.count, lines.count)) return fail(kSpectrumCancelled);
  } else {
    std::vector<std::uint64_t> steps(count);
    for (std::size_t j = 0; j < count; ++j) {
      steps[j] = MulMod(static_cast<std::uint64_t>(lines.first) + j, step, modulus);
      if (steps[j] == 0 || 2 * steps[j] == modulus) own_conjugate.push_back(static_cast<std::int64_t>(j));
    }
    LineSumJob job;
    job.item = samples;
    job.start = start;
    job.n = n;
    job.modulus = modulus;
    job.steps = steps;
    job.cancel = request.cancel;
    const double work = static_cast<double>(n) * static_cast<double>(lines.count);
    job.threads = work < kThreadedWork ? 1 : Threads(request.threads);
    if (request.progress) {
      // The indicator moves when more than a thousandth of the lines are new since it last did.
      job.progress = [&, shown = std::int64_t{0}](std::int64_t done) mutable {
        if (done != lines.count && done - shown <= lines.count / 1000) return true;
        shown = done;
        return request.progress(done, lines.count);
      };
    }
    std::vector<std::complex<double>> sums;
    if (!LineSums(job, &sums)) return fail(kSpectrumCancelled);
    const double scale = 1.0 / static_cast<double>(n);
    for (std::size_t j = 0; j < count; ++j) {
      out->amplitude[j] = sums[j].real() * scale;
      out->phase[j] = sums[j].imag() * scale;
    }
  }
  FinishLines(&out->amplitude, &out->phase, own_conjugate);
  return kSpectrumOk;
}

int do_fft(const float* samples, float* result, int* count, double fs, int zeroCross, int windowLength,
           double fmin, double fmax, double df, const SpectrumProgress& progress) {
  if (count == nullptr || *count < 0 || (*count > 0 && (samples == nullptr || result == nullptr)))
    return kSpectrumBadArgument;
  SpectrumRequest request;
  request.fs = fs;
  request.zero_cross = zeroCross != 0;
  request.window_length = windowLength;
  request.fmin = fmin;
  request.fmax = fmax;
  request.df = df;
  request.progress = progress;
  Spectrum s;
  const int status = ComputeSpectrum(std::span(samples, static_cast<std::size_t>(*count)), request, &s);
  if (status < 0) return status;
  const std::size_t lines = s.amplitude.size();
  for (std::size_t j = 0; j < lines; ++j) {
    result[j] = static_cast<float>(s.amplitude[j]);
    result[lines + j] = static_cast<float>(s.phase[j]);
  }
  *count = static_cast<int>(s.n);
  return static_cast<int>(lines);
}

}  // namespace scope
