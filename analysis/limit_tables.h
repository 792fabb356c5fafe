#pragma once
// The limit tables the pre-checks compare against, as data with the edition of the
// standard they come from, so that a verdict can say which table it used.

#include <optional>

namespace analysis {

/// The equipment classes of the harmonic current limits.
enum class HarmonicClass { A, B, C, D };

inline constexpr int kHighestLimitedOrder = 40;

/// Where the harmonic current limits come from.
extern const char* const kHarmonicEdition;
/// Where the flicker and voltage-change limits come from.
extern const char* const kFlickerEdition;

/// Class A, in amperes; nullopt for an order without a limit (1, above 40).
std::optional<double> ClassALimit(int order);
/// Class C, in per cent of the fundamental input current at power factor `lambda`;
/// nullopt for an order without a limit.
std::optional<double> ClassCPercent(int order, double lambda);
/// Class D, in amperes per watt; nullopt for an order without a limit (even orders).
std::optional<double> ClassDPerWatt(int order);

/// The limits of IEC 61000-3-3.
struct FlickerLimits {
  double pst = 1.0;
  double plt = 0.65;
  double dc = 3.3;       // per cent
  double dmax = 4.0;     // per cent
  double tmax = 500.0;   // ms that d(t) may stay above `dc`
};
inline constexpr FlickerLimits kFlickerLimits{};

/// The ranges of active input power in which classes C and D apply, in watts.
inline constexpr double kClassCMinPower = 25.0;
inline constexpr double kClassDMinPower = 75.0;
inline constexpr double kClassDMaxPower = 600.0;

/// Below either of these a harmonic current is disregarded.
inline constexpr double kDisregardAmperes = 0.005;
inline constexpr double kDisregardShare = 0.006;  // of the input current

/// The odd orders whose partial current may relieve classes A and B.
inline constexpr int kPohcFirst = 21;
inline constexpr int kPohcLast = 39;

}  // namespace analysis
