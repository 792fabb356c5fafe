#pragma once
// The spectrum as defined, summed term by term in long double: the reference the fast
// computation is held to.

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

#include "scope/spectrum.h"

namespace scope_test {

struct ReferenceLine {
  long double amplitude;
  long double phase;  // degrees
};

inline std::vector<ReferenceLine> DirectSpectrum(std::span<const float> x, const scope::SpectrumRequest& r) {
  __extension__ using Wide = unsigned __int128;
  const std::int64_t a = scope::WindowStart(x, r.zero_cross);
  const std::int64_t n = r.zero_cross ? r.window_length : static_cast<std::int64_t>(x.size());
  const std::int64_t q = scope::StepFactor(r.df, r.fs, n);
  const scope::LineRange lines = scope::SelectLines(r.zero_cross, n, r.fmin, r.fmax, r.df);
  const Wide m = static_cast<Wide>(1000) * static_cast<Wide>(n);
  std::vector<ReferenceLine> out;
  for (std::int64_t i = lines.first; i < lines.first + lines.count; ++i) {
    long double sc = 0, ss = 0;
    for (std::int64_t k = a; k < a + n; ++k) {
      // θk = 2π × i × q × k / N / 1000, reduced exactly to one turn before the cosine.
      const Wide turn = static_cast<Wide>(i) * static_cast<Wide>(q) % m * static_cast<Wide>(k) % m;
      const long double theta = 2.0L * std::numbers::pi_v<long double> * static_cast<long double>(turn) /
                                static_cast<long double>(m);
      sc += x[static_cast<std::size_t>(k)] * std::cos(theta);
      ss += x[static_cast<std::size_t>(k)] * std::sin(theta);
    }
    sc /= n;
    ss /= n;
    const Wide turn = static_cast<Wide>(i) * static_cast<Wide>(q) % m;
    const bool own_conjugate = turn == 0 || 2 * turn == m;
    out.push_back({(own_conjugate ? 1.0L : std::numbers::sqrt2_v<long double>) * std::hypot(sc, ss),
                   std::atan2(ss, sc) * 180.0L / std::numbers::pi_v<long double>});
  }
  return out;
}

// Largest distance between the fast and the reference lines as phasors A e^{iφ}: it
// bounds amplitude and phase errors alike without trusting the phase of empty lines.
inline double LargestPhasorError(const scope::Spectrum& s, const std::vector<ReferenceLine>& ref) {
  long double worst = 0;
  for (std::size_t j = 0; j < ref.size(); ++j) {
    const long double deg = std::numbers::pi_v<long double> / 180.0L;
    const std::complex<long double> fast = std::polar<long double>(s.amplitude[j], s.phase[j] * deg);
    const std::complex<long double> slow = std::polar<long double>(ref[j].amplitude, ref[j].phase * deg);
    worst = std::max(worst, std::abs(fast - slow));
  }
  return static_cast<double>(worst);
}

inline double LargestAmplitude(const std::vector<ReferenceLine>& ref) {
  long double top = 0;
  for (const auto& line : ref) top = std::max(top, line.amplitude);
  return static_cast<double>(top);
}

}  // namespace scope_test
