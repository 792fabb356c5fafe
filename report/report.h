#pragma once
// One document about a finished run: its set-up (from the log, the settings script and
// the notebook beside it), the verdict tables of the pre-checks, the harmonic bar chart
// with its limit lines, the trends of THD, Pst and the logged values, and the
// notebook's lines. Written as HTML with inline SVG, as PDF, or as JSON figures.

#include <optional>
#include <string>
#include <vector>

#include "analysis/review.h"

namespace report {

struct ReportOptions {
  analysis::HarmonicClass cls = analysis::HarmonicClass::A;
  std::optional<double> power;         // W, for classes C and D; else the measured P
  std::optional<double> power_factor;  // for class C; else the measured PF
  double nominal = 230.0;              // V, for the voltage changes
};

struct Report {
  std::string log_path;
  const analysis::LogData* log = nullptr;
  analysis::LogMode mode = analysis::LogMode::Normal;
  ReportOptions options;
  std::vector<std::string> notebook;   // its lines; empty without one
  std::string notebook_path;
  std::vector<std::string> settings;   // the settings script beside the log, if any
  std::vector<std::pair<std::string, std::string>> setup;  // what the run was, as rows
  analysis::Precheck precheck;
  analysis::FlickerReview flicker;
  std::vector<analysis::HarmonicSeries> harmonics;
  /// "pass", "fail", or "" when the run holds nothing to check.
  std::string Verdict() const;
};

/// The figures of a log read with analysis::ReadLog; `log` must outlive the report.
Report MakeReport(const std::string& log_path, const analysis::LogData& log, const ReportOptions& o);

std::string ReportJson(const Report& r);

/// The drawings of the report, as SVG documents.
struct Charts {
  std::string harmonics;                 // "" when the run has no harmonic amplitudes
  std::vector<std::string> trends;       // THD, Pst, then the logged values
};
Charts MakeCharts(const Report& r);

/// The whole report as HTML. `inline_svg`: the charts as inline SVG; otherwise as
/// <img src="chart:N"> (N = 0 the harmonic chart, 1... the trends) for a renderer that
/// supplies the pictures.
std::string ReportHtml(const Report& r, const Charts& charts, bool inline_svg = true);

enum class Format { kJson, kHtml, kPdf };
/// The format a file name asks for by its extension; nullopt for any other.
std::optional<Format> FormatOfPath(const std::string& path);

/// Writes the report to `path` in the format of its extension; 0, or -1 with `why`.
/// A PDF is drawn in the program's QGuiApplication, or in one of its own when none runs.
int WriteReport(const Report& r, const std::string& path, std::string* why);
int WritePdf(const Report& r, const std::string& path, std::string* why);

/// "dd-mm-yyyy hh:mm:ss" of a row's clock; "-" for a row without one.
std::string ClockText(double t);

/// A number as JSON and the documents write it: shortest form, "C" locale always.
std::string Number(double v);

}  // namespace report
