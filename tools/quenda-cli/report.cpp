#include "tools/quenda-cli/report.h"

#include <charconv>
#include <cmath>
#include <ostream>
#include <string>
#include <string_view>

#include "analysis/log_reader.h"
#include "report/report.h"

namespace cli {
namespace {

bool Real(std::string_view t, double* v) {
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), *v);
  return ec == std::errc() && end == t.data() + t.size() && std::isfinite(*v);
}

}  // namespace

int ReportCommand(int argc, char** argv, std::ostream& out, std::ostream& err) {
  constexpr int kDone = 0, kFailed = 1, kUsage = 2;
  auto usage = [&](const std::string& what) {
    err << "quenda-cli report: " << what << "\n" << kReportHelp;
    return kUsage;
  };
  std::string log_path, out_path;
  report::ReportOptions o;
  for (int i = 2; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--help" || a == "-h") {
      out << kReportHelp;
      return kDone;
    }
    const bool takes = a == "--class" || a == "--power" || a == "--pf" || a == "--nominal" || a == "-o";
    if (takes && i + 1 >= argc) return usage(std::string(a) + " needs a value");
    if (a == "--class") {
      const auto c = analysis::ParseClass(argv[++i]);
      if (!c) return usage(std::string("bad class ") + argv[i] + " (A, B, C or D)");
      o.cls = *c;
    } else if (a == "--power") {
      double w = 0;
      if (!Real(argv[++i], &w) || w <= 0) return usage(std::string("bad power ") + argv[i]);
      o.power = w;
    } else if (a == "--pf") {
      double pf = 0;
      if (!Real(argv[++i], &pf) || pf <= 0 || pf > 1) return usage(std::string("bad power factor ") + argv[i]);
      o.power_factor = pf;
    } else if (a == "--nominal") {
      double v = 0;
      if (!Real(argv[++i], &v) || v <= 0) return usage(std::string("bad nominal voltage ") + argv[i]);
      o.nominal = v;
    } else if (a == "-o") {
      out_path = argv[++i];
    } else if (!a.empty() && a[0] == '-') {
      return usage("unknown option " + std::string(a));
    } else if (log_path.empty()) {
      log_path = std::string(a);
    } else {
      return usage("give one log file");
    }
  }
  if (log_path.empty()) return usage("give the log file");
  if (out_path.empty()) return usage("name the report with -o FILE");
  if (!report::FormatOfPath(out_path)) return usage("the report's name must end in .html, .pdf or .json");

  analysis::LogData log;
  std::string why;
  if (analysis::ReadLog(log_path, &log, &why) != analysis::kReadOk) {
    err << "quenda-cli report: " << why << "\n";
    return kFailed;
  }
  const report::Report r = report::MakeReport(log_path, log, o);
  if (report::WriteReport(r, out_path, &why) != 0) {
    err << "quenda-cli report: " << why << "\n";
    return kFailed;
  }
  const std::string verdict = r.Verdict();
  out << out_path << ": " << log.rows() << " rows from " << log.files.size() << " file"
      << (log.files.size() == 1 ? "" : "s");
  if (r.precheck.possible)
    out << "; class " << analysis::ClassName(o.cls) << " harmonics " << r.precheck.result.Verdict();
  if (r.flicker.possible) out << "; flicker " << (r.flicker.figures.pass ? "within" : "above") << " the limits";
  out << "\n";
  return kDone;
}

}  // namespace cli
