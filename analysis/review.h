#pragma once
// What a finished (or running) log says beyond its rows: the measuring mode its columns
// show, the harmonic spectra per channel, the pre-check of a channel's currents against
// a class, the flicker figures, and the fundamental phasors of a three-phase system.

#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "analysis/flicker.h"
#include "analysis/harmonic_check.h"
#include "analysis/log_reader.h"

namespace analysis {

/// In the order of the analyzer's mode codes (0 to 3).
enum class LogMode { Normal = 0, CeHarmonics = 1, Flicker = 2, Harmonics99 = 3 };
/// The mode whose values the columns hold ("Uhw"/"Pst": flicker; phases or powers per
/// order: order 99; harmonic amplitudes up to 40: CE harmonics; else normal).
LogMode ModeOfColumns(const LogData& log);
const char* ModeName(LogMode m);

/// One harmonic quantity of one channel: the columns of its orders.
struct HarmonicSeries {
  std::string stem;       // "Iharm", "Uharm", "Pharm", "Qharm", "Sharm"
  std::string unit;       // "A", "V", "W", "VAr", "VA"
  int channel = 0;
  std::vector<int> orders;   // ascending
  std::vector<int> columns;  // the log column of each order
  int thd_column = -1;       // "Ithd"/"Uthd" of the channel, -1 when not logged
};
/// Every harmonic amplitude quantity of the log, by channel then quantity.
std::vector<HarmonicSeries> HarmonicsOf(const LogData& log);

/// Per order of a series: the newest reading, the average and the maximum.
struct SpectrumFigures {
  std::vector<double> newest, average, maximum;
};
SpectrumFigures FiguresOf(const LogData& log, const HarmonicSeries& s, std::size_t rows);

/// The mean of a column over the first `rows` rows; nullopt without the column.
std::optional<double> ColumnMean(const LogData& log, const std::string& name, std::size_t rows);

struct PrecheckOptions {
  HarmonicClass cls = HarmonicClass::A;
  int channel = 0;                    // 0: the first with "Iharm" columns
  std::optional<double> power;        // W; else the run's mean "P" of the channel
  std::optional<double> power_factor; // else the run's mean "PF"
};

struct Precheck {
  bool possible = false;
  std::string why_not;                // when not possible
  int channel = 0;
  CheckResult result;
  std::string power_source, pf_source;  // "given", "measured P1", "not logged"
};
Precheck RunPrecheck(const LogData& log, const PrecheckOptions& o, std::size_t rows);

struct FlickerReview {
  bool possible = false;
  std::string why_not;
  int channel = 0;
  double nominal = 230.0;
  FlickerFigures figures;
};
/// Pst per observation is the last "Pst" logged in each 10 min since the first row.
FlickerReview RunFlicker(const LogData& log, int channel, double nominal, std::size_t rows);

/// A channel's fundamental voltage and current as phasors (rms, radians).
struct Phasor {
  int channel = 0;
  std::complex<double> u, i;
};
struct PhasorReview {
  bool possible = false;
  std::string why_not;   // which values to pick when they are not logged
  std::vector<Phasor> phasors;
  std::optional<double> voltage_unbalance, current_unbalance;  // per cent, negative / positive sequence
};
/// The phasors of channels 1 to 3 from the row `row`.
PhasorReview RunPhasors(const LogData& log, std::size_t row);

/// Negative-sequence over positive-sequence magnitude of three phasors, in per cent.
double Unbalance(std::complex<double> a, std::complex<double> b, std::complex<double> c);

}  // namespace analysis
