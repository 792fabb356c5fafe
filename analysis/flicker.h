#pragma once
// Flicker and voltage-change figures: Plt from short-term severities, and the relative
// voltage changes d(t), dc, dmax and Tmax from the voltage's half-period r.m.s. values.

#include <span>
#include <string>
#include <vector>

#include "analysis/limit_tables.h"

namespace analysis {

/// The number of short-term severities one long-term severity is made of.
inline constexpr int kPstPerPlt = 12;

/// The cube-mean of the severities given (normally the last twelve): cbrt(sum Pst^3 / N).
double LongTermSeverity(std::span<const double> pst);

/// How a half-period r.m.s. sequence is read.
struct ChangeRules {
  double nominal = 230.0;     // V; d(t), dc and dmax are relative to it
  double half_period = 0.01;  // s, of one value
  /// A steady state: at least this many values, each within `steady_band` of the first.
  int steady_count = 100;
  double steady_band = 0.2;   // per cent of nominal
};

struct VoltageChanges {
  double dc = 0.0;            // per cent: the largest step between two steady states
  double dmax = 0.0;          // per cent: the largest |d(t)| outside steady states
  double tmax = 0.0;          // ms: the longest time |d(t)| stays above the dc limit
  int steady_states = 0;
  int changes = 0;            // stretches between steady states with a value outside them
};

/// The figures of a sequence of half-period r.m.s. values, in time order. d(t) of a
/// value outside a steady state is measured from the steady level before it (the first
/// value while there is none).
VoltageChanges VoltageChangesOf(std::span<const double> half_wave, const ChangeRules& rules,
                                double tmax_threshold = kFlickerLimits.dc);

struct FlickerFigures {
  std::vector<double> pst;    // one per observation period, in time order
  double pst_max = 0.0;
  double plt = 0.0;           // of the last (at most twelve) observations
  int plt_of = 0;             // how many observations made it
  bool has_pst = false;
  bool has_half_wave = false;
  VoltageChanges changes;
  bool pst_ok = true, plt_ok = true, dc_ok = true, dmax_ok = true, tmax_ok = true;
  bool pass = true;
  std::vector<std::string> notes;
};

/// Judges the figures against the limits (Plt only from twelve observations).
void JudgeFlicker(FlickerFigures& f);

}  // namespace analysis
