/*
 * Turns a finished run's log into one report file and sums it up in a line on `out`. Report()
 * first settles the options and both file names, so a usage error is told before a file is read or
 * written. Then the log is read, the report is made from it and written, and a failure of reading
 * or writing ends with its reason on `err`. Options not given leave the defaults of ReportOptions
 * in place.
 */
#include "tools/quenda-cli/report.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <ostream>
#include <string>
#include <string_view>

#include "analysis/log_reader.h"
#include "report/report.h"

namespace cli {
namespace {

// Takes `t` just when the whole of it is one finite number: "230" passes, while "230V" fails
// because parsing stops before the V, and "inf" parses but is not finite. An empty text fails too.
bool Real(std::string_view t, double* v) {
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), *v);
  return ec == std::errc() && end == t.data() + t.size() && std::isfinite(*v);
}

}  // namespace

int Report(const opts::Parsed& a, std::ostream& out, std::ostream& err) {
  constexpr const char* kName = "report";
  report::ReportOptions o;
  if (a.Has("class")) {
    const auto c = analysis::ParseClass(a.Value("class"));
    if (!c) return Usage(kName, "bad class " + a.Value("class") + " (A, B, C or D)");
    o.cls = *c;
  }
  double w = 0;
  if (a.Has("power")) {
    if (!Real(a.Value("power"), &w) || w <= 0) return Usage(kName, "bad power " + a.Value("power"));
    o.power = w;
  }
  if (a.Has("pf")) {
    if (!Real(a.Value("pf"), &w) || w <= 0 || w > 1) return Usage(kName, "bad power factor " + a.Value("pf"));
    o.power_factor = w;
  }
  if (a.Has("nominal")) {
    if (!Real(a.Value("nominal"), &w) || w <= 0) return Usage(kName, "bad nominal voltage " + a.Value("nominal"));
    o.nominal = w;
  }
  if (a.positional.empty()) return Usage(kName, "give the log file");
  if (a.positional.size() > 1) return Usage(kName, "give one log file");
  const std::string log_path = a.positional[0], out_path = a.Value("-o");
  if (out_path.empty()) return Usage(kName, "name the report with -o FILE");
  if (!report::FormatOfPath(out_path)) return Usage(kName, "the report's name must end in .html, .pdf or .json");

  analysis::LogData log;
  std::string why;
  if (analysis::ReadLog(log_path, &log, &why) != analysis::kReadOk) {
    err << kTool << " report: " << why << "\n";
    return kFailed;
  }
  const report::Report r = report::MakeReport(log_path, log, o);
  if (report::WriteReport(r, out_path, &why) != 0) {
    err << kTool << " report: " << why << "\n";
    return kFailed;
  }
  const std::string verdict = r.Verdict();
  out << out_path << ": " << log.rows() << " rows from " << log.files.size() << " file"
      << (log.files.size() == 1 ? "" : "s");
  // A pre-check the log gives no basis for is left out of the line, so a missing verdict does not
  // read as a passed one.
  if (r.precheck.possible)
    out << "; class " << analysis::ClassName(o.cls) << " harmonics " << r.precheck.result.Verdict();
  if (r.flicker.possible) out << "; flicker " << (r.flicker.figures.pass ? "within" : "above") << " the limits";
  out << "\n";
  return kDone;
}

const Command& ReportCommand() {
  // -o has no long name, which is why Report() asks for it as "-o", with the dash, unlike "class"
  // or "power".
  static const Command c{"report", "report LOG.txt        a finished run's report (HTML, PDF or JSON) with its pre-checks",
                         kReportHelp,
                         {{"class", 0, "A|B|C|D"}, {"power", 0, "W"}, {"pf", 0, "LAMBDA"}, {"nominal", 0, "V"},
                          {nullptr, 'o', "FILE"}},
                         [](const opts::Parsed& a) { return Report(a, std::cout, std::cerr); }};
  return c;
}

}  // namespace cli
