#pragma once
// The harmonic current pre-check: each order's readings, as the analyzer logged them
// (smoothed by its own setting, not again here), against the limits of a class.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/limit_tables.h"

namespace analysis {

/// What the limits of classes C and D scale with.
struct LimitBasis {
  double fundamental = 0.0;   // A, the fundamental input current (class C)
  double power_factor = 1.0;  // the circuit power factor lambda (class C, order 3)
  double power = 0.0;         // W, the active input power (class D)
};

/// The limit of order `n` in amperes; nullopt where the class sets none. Class D is
/// never above class A.
std::optional<double> HarmonicLimit(HarmonicClass c, int n, const LimitBasis& basis);

/// The partial odd harmonic current (orders 21 to 39) of the limits, in amperes.
double PohcLimit(HarmonicClass c, const LimitBasis& basis);

/// One order's readings in amperes, one per reading, in time order.
struct OrderReadings {
  int order = 0;
  std::vector<double> values;
  /// Instead of `values`: the readings where a log's column holds them, not copied.
  std::span<const float> logged;
  std::size_t size() const { return values.empty() ? logged.size() : values.size(); }
  double at(std::size_t k) const { return values.empty() ? static_cast<double>(logged[k]) : values[k]; }
};

struct CheckInput {
  HarmonicClass cls = HarmonicClass::A;
  LimitBasis basis;
  std::vector<OrderReadings> orders;
  /// The input current per reading (A), for the disregard rule; empty: 5 mA alone.
  std::vector<double> input_current;
};

struct OrderResult {
  int order = 0;
  std::optional<double> limit;  // A
  double average = 0.0;         // A, disregarded readings counted as zero
  double maximum = 0.0;         // A, of all readings
  bool disregarded = false;     // every reading below the disregard threshold
  bool relieved = false;        // the average may reach 150 % (partial odd current)
  bool average_ok = true;
  bool readings_ok = true;      // every reading within 150 % of the limit
  int readings_over = 0;        // readings above 150 %
  bool pass = true;
  /// How far the average and the maximum are of the limit, in per cent (0 without one).
  double AveragePercent() const;
  double MaximumPercent() const;
};

struct CheckResult {
  HarmonicClass cls = HarmonicClass::A;
  LimitBasis basis;
  std::vector<OrderResult> orders;
  bool pohc_known = false;      // every odd order 21..39 is there
  double pohc = 0.0;            // measured, of the averages, A
  double pohc_limit = 0.0;
  bool pass = true;
  std::vector<int> failed;      // orders above their limits
  std::vector<std::string> notes;
  /// "within the limits" or "above the limits at orders 3, 5", with what it is.
  std::string Verdict() const;
};

/// Runs the pre-check. Orders outside 2..40 or without a limit in the class are listed
/// with no limit and pass.
CheckResult CheckHarmonics(const CheckInput& in);

/// "A", "B", "C", "D".
const char* ClassName(HarmonicClass c);
/// A class from its letter (either case); nullopt for anything else.
std::optional<HarmonicClass> ParseClass(const std::string& text);

/// What the verdict is and is not, said with every verdict.
extern const char* const kPrecheckDisclaimer;

}  // namespace analysis
