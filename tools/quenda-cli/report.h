/*
 * Offers the report command at two levels: Report() does the work on streams the caller chooses,
 * so its messages can be captured, and ReportCommand() wraps it for the command line with standard
 * output and standard error. The help text sits beside them as an inline constant and is handed
 * over with the command.
 */
#pragma once
// quenda-cli report: a finished run's report from its log file.

#include <iosfwd>

#include "tools/quenda-cli/command.h"

namespace cli {

// The limits and exit codes named here are kept by the code of Report(), so a change there needs
// one here; a failed pre-check, for instance, still returns kDone.
inline constexpr const char* kReportHelp =
    "Usage: quenda-cli report LOG.txt [--class A|B|C|D] [--power W] [--pf LAMBDA]\n"
    "                         [--nominal V] -o FILE.html|FILE.pdf|FILE.json\n"
    "Reads the log file LOG.txt with its continuation files (LOG_1.txt, ... after\n"
    "LOG_0.txt) and writes one report: the set-up, the pre-check of the harmonic\n"
    "currents against the class's limits (CE harmonics and order-99 runs) or the flicker\n"
    "figures (flicker runs), the harmonic bar chart, the trends and the notebook. The\n"
    "format follows the name: HTML with inline SVG, PDF, or JSON figures for scripts.\n"
    "The verdict is a pre-check from the analyzer's readings, not a certified test.\n"
    "\n"
    "  --class A|B|C|D      the equipment class of the harmonic limits (default A)\n"
    "  --power W            the rated active input power (classes C and D); default the\n"
    "                       run's mean of P\n"
    "  --pf LAMBDA          the circuit power factor (class C); default the mean of PF\n"
    "  --nominal V          the nominal voltage of the voltage changes (default 230)\n"
    "  -o FILE              the report; .html, .pdf or .json\n"
    "\n"
    "Exit codes: 0 the report is written, whatever its verdict; 1 a file error (a log\n"
    "that cannot be read or is no log file, a report that cannot be written); 2 a usage\n"
    "error.\n";

/// Plays `quenda-cli report` for a parsed line; what it says goes to `out` and `err`.
int Report(const opts::Parsed& a, std::ostream& out, std::ostream& err);

// The entry is a static object built at the first call, so the reference stays valid after it.
const Command& ReportCommand();

}  // namespace cli
