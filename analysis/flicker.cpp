/*
 * Reduces a voltage's half-period r.m.s. sequence to step, peak and duration figures, and judges
 * these and the short-term severities against fixed limits. VoltageChangesOf first has
 * SteadyStates cut the sequence into level stretches, then walks the values between them,
 * measuring from the level last passed. JudgeFlicker does not work out voltage changes itself:
 * f.changes must be filled before the call, or its zero defaults pass.
 */
#include "analysis/flicker.h"

#include <algorithm>
#include <cmath>

namespace analysis {

// Cubing lets a few high periods outweigh many low ones: eleven values of 0.5 and one of 1.0 give
// cbrt(2.375 / 12), about 0.583, where the plain mean is 0.542.
double LongTermSeverity(std::span<const double> pst) {
  if (pst.empty()) return 0.0;
  double sum = 0.0;
  for (double p : pst) sum += p * p * p;
  return std::cbrt(sum / static_cast<double>(pst.size()));
}

namespace {

/// Where each steady state starts and ends (end exclusive), scanning greedily.
std::vector<std::pair<std::size_t, std::size_t>> SteadyStates(std::span<const double> u,
                                                              const ChangeRules& r) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  const double band = r.steady_band / 100.0 * r.nominal;
  std::size_t start = 0;
  while (start < u.size()) {
    // Values are compared with the first of the stretch, not with their neighbour, so a slow drift
    // ends the state once it leaves the band. With the default rules the band is 0.2 / 100 * 230 =
    // 0.46 V.
    std::size_t end = start + 1;
    while (end < u.size() && std::fabs(u[end] - u[start]) <= band) ++end;
    if (end - start >= static_cast<std::size_t>(std::max(1, r.steady_count))) {
      out.emplace_back(start, end);
      start = end;
    } else {
      ++start;
    }
  }
  return out;
}

double Mean(std::span<const double> u, std::size_t from, std::size_t to) {
  double s = 0.0;
  for (std::size_t k = from; k < to; ++k) s += u[k];
  return s / static_cast<double>(to - from);
}

}  // namespace

VoltageChanges VoltageChangesOf(std::span<const double> u, const ChangeRules& r,
                                double tmax_threshold) {
  VoltageChanges out;
  if (u.empty() || r.nominal <= 0) return out;
  const auto steady = SteadyStates(u, r);
  out.steady_states = static_cast<int>(steady.size());
  for (std::size_t k = 1; k < steady.size(); ++k) {
    const double step = Mean(u, steady[k].first, steady[k].second) -
                        Mean(u, steady[k - 1].first, steady[k - 1].second);
    out.dc = std::max(out.dc, 100.0 * std::fabs(step) / r.nominal);
  }
  // Walk the values outside steady states, each stretch against the level before it.
  double reference = u[0];
  std::size_t next_steady = 0;
  std::size_t k = 0;
  int above = 0;
  bool in_change = false;
  auto end_change = [&] {
    out.tmax = std::max(out.tmax, above * r.half_period * 1000.0);
    above = 0;
    in_change = false;
  };
  while (k < u.size()) {
    // The states are in order and do not overlap, and k moves by one or jumps to a state's end, so
    // k meets each start exactly.
    if (next_steady < steady.size() && k == steady[next_steady].first) {
      if (in_change) end_change();
      reference = Mean(u, steady[next_steady].first, steady[next_steady].second);
      k = steady[next_steady].second;
      ++next_steady;
      continue;
    }
    const double d = 100.0 * std::fabs(reference - u[k]) / r.nominal;
    if (!in_change && d > 0.0) {
      in_change = true;
      ++out.changes;
    }
    out.dmax = std::max(out.dmax, d);
    if (d > tmax_threshold) {
      ++above;
    } else {
      // A value back at or below the threshold ends the run: 60 values of 0.01 s above it make 600
      // ms.
      out.tmax = std::max(out.tmax, above * r.half_period * 1000.0);
      above = 0;
    }
    ++k;
  }
  // The sequence may stop inside a change, whose last run has not reached tmax yet.
  if (in_change) end_change();
  return out;
}

void JudgeFlicker(FlickerFigures& f) {
  const FlickerLimits& l = kFlickerLimits;
  if (!f.pst.empty()) {
    f.has_pst = true;
    f.pst_max = *std::max_element(f.pst.begin(), f.pst.end());
    const std::size_t n = std::min<std::size_t>(f.pst.size(), kPstPerPlt);
    f.plt = LongTermSeverity(std::span<const double>(f.pst).last(n));
    f.plt_of = static_cast<int>(n);
  }
  f.pst_ok = f.pst_max <= l.pst;
  // A run of fewer than twelve periods cannot fail on Plt; the note below says so.
  f.plt_ok = f.plt_of < kPstPerPlt || f.plt <= l.plt;
  if (f.has_pst && f.plt_of < kPstPerPlt)
    f.notes.push_back("Plt needs twelve observation periods (2 h); the run has " +
                      std::to_string(f.plt_of) + ", so Plt is shown but not judged.");
  f.dc_ok = f.changes.dc <= l.dc;
  f.dmax_ok = f.changes.dmax <= l.dmax;
  f.tmax_ok = f.changes.tmax <= l.tmax;
  f.pass = f.pst_ok && f.plt_ok && f.dc_ok && f.dmax_ok && f.tmax_ok;
}

}  // namespace analysis
