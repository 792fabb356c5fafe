/*
 * Runs the instrument search and prints what it found as an aligned table, TSV or JSON. Play
 * checks the options, sets up interruption and the progress text, and passes a Program to Find.
 * Find starts it, searches, and has Rows turn the search entries into plain Row values, which
 * Print writes in the chosen format. The exit code depends on whether at least one row is usable,
 * not on whether something was listed.
 */
#include <unistd.h>

#include <cstdio>
#include <iomanip>
#include <iostream>
#include <ostream>

#include "tools/quenda-cli/command.h"
#include "tools/quenda-cli/commands.h"
#include "tools/quenda-cli/export.h"
#include "tools/quenda-cli/progress.h"
#include "tools/quenda-cli/stop_signals.h"
#include "visa/alias_file.h"
#include "visa/visa.h"
#include "visa/visa_config.h"

namespace cli {
namespace {

constexpr const char* kHelp =
    "Usage: quenda-cli find [--format table|tsv|json] [--resource NAME] [--baud RATE]\n"
    "Searches the serial ports (at the trial rates 115200, 57600, 38400, 230400) and GPIB\n"
    "instruments for VARO analyzers as the start page does and prints one line per\n"
    "resource: its VISA resource name, the link, the device or address behind it (the\n"
    "visa.conf alias target, the serial device, or the GPIB address), the rate of its\n"
    "last trial, the flow control, whether it can be used and its identity or the reason\n"
    "it cannot. Exit code 0 when an analyzer answered; Ctrl+C ends the search at once\n"
    "(exit 130).\n"
    "\n"
    "  --format FORMAT      table (default, aligned for reading), tsv (a header line, then\n"
    "                       tab-separated fields) or json (an array of objects)\n";

// Strips line ends from the end only. Those inside the text stay, and the TSV output turns them
// into spaces later.
std::string Shown(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

/// One found resource, as every format shows it.
struct Row {
  // `identity` holds the reason instead when `usable` is false.
  std::string resource, link, device, identity;
  // Print takes a baud above 0 as the sign that both values apply, because a flow of 0 can also
  // belong to a serial line and is then shown as 0.
  int baud = 0, flow = 0;  // 0 for GPIB
  bool usable = false;
};

/// Where the resource leads: its visa.conf target, the serial device of the default
/// map, or the GPIB address.
std::string DeviceOf(const visa::AliasFile& aliases, const std::string& resource) {
  // The lookups run from specific to general: an alias for this very resource, then one for its
  // GPIB board, then the default serial map. A name that does not parse, or a serial port that no
  // lookup covers, gives "-".
  const auto name = visa::ParseResourceName(resource);
  if (!name) return "-";
  if (const visa::Alias* a = aliases.Find(*name)) return a->target;
  if (name->intf == visa::Interface::Gpib) {
    if (const visa::BoardAlias* b = aliases.FindGpibBoard(name->board))
      return b->target + " address " + std::to_string(name->primary);
    return "GPIB board " + std::to_string(name->board) + " address " + std::to_string(name->primary);
  }
  if (name->intf == visa::Interface::Serial && aliases.default_serial_map) {
    const auto devices = visa::DefaultSerialDevices();
    // Board numbers count from 1 and the list from 0, so board 2 is devices[1]. The test keeps
    // board 0 and numbers past the end of the list out of the index.
    if (name->board >= 1 && name->board <= devices.size()) return devices[name->board - 1];
  }
  return "-";
}

std::vector<Row> Rows(const state::SearchState& search) {
  visa::AliasFile aliases;
  // The alias file is optional: with no path found, `aliases` keeps its initial state and DeviceOf
  // works from that.
  if (const std::string path = visa::FindAliasFilePath(); !path.empty())
    visa::ReadAliasFile(path, &aliases);
  std::vector<Row> rows;
  for (const state::SearchEntry& e : search.viparam) {
    Row r;
    const std::string name = e.intf_name;
    const bool serial = e.intf_type == VI_INTF_ASRL;
    // Type 0 marks an entry that was not opened. For an opened one, a name without "::" is
    // completed: a serial "ASRL1" becomes "ASRL1::INSTR", and "GPIB0" with number 5 becomes
    // "GPIB0::5::INSTR".
    const bool opened = e.intf_type != 0;
    // An entry that could not be opened keeps the resource name it was tried as.
    r.resource = !opened || name.find("::") != std::string::npos ? name
                 : serial ? name + "::INSTR"
                          : name + "::" + std::to_string(e.intf_num) + "::INSTR";
    r.link = !opened ? "-" : serial ? "serial" : "GPIB";
    // Needs r.resource in its completed form, as DeviceOf parses it.
    r.device = DeviceOf(aliases, r.resource);
    // An entry that was not opened is not serial either, so its rate and flow become 0 and are
    // shown as missing.
    r.baud = serial ? e.baud : 0;
    r.flow = serial ? e.flow : 0;
    r.usable = e.unusable == 0;
    r.identity = Shown(e.identity);
    rows.push_back(std::move(r));
  }
  return rows;
}

void Print(const std::vector<Row>& rows, const std::string& format, std::ostream& out) {
  // Shows "-" for 0, the value Rows gives when there is no rate.
  const auto number = [](int v) { return v > 0 ? std::to_string(v) : std::string("-"); };
  if (format == "json") {
    out << "[";
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const Row& r = rows[i];
      // The comma goes before each object except the first, so none trails the last. A missing
      // rate or flow is null, and the last key is "identity" or "reason" depending on `usable`.
      out << (i ? ",\n " : "\n ") << "{\"resource\": " << JsonText(r.resource)
          << ", \"link\": " << JsonText(r.link) << ", \"device\": " << JsonText(r.device)
          << ", \"baud\": " << (r.baud > 0 ? std::to_string(r.baud) : "null")
          << ", \"flow\": " << (r.baud > 0 ? std::to_string(r.flow) : "null")
          << ", \"usable\": " << (r.usable ? "true" : "false") << ", \""
          << (r.usable ? "identity" : "reason") << "\": " << JsonText(r.identity) << "}";
    }
    // With no rows this completes "[]" on one line.
    out << (rows.empty() ? "]\n" : "\n]\n");
    return;
  }
  if (format == "tsv") {
    out << "resource\tlink\tdevice\tbaud\tflow\tusable\tidentity or reason\n";
    // Texts that come from the search or the alias file pass through TsvField, so a tab inside
    // them cannot add a column. The other fields are fixed words or numbers.
    for (const Row& r : rows)
      out << TsvField(r.resource) << '\t' << r.link << '\t' << TsvField(r.device) << '\t'
          << number(r.baud) << '\t' << (r.baud > 0 ? std::to_string(r.flow) : "-") << '\t'
          << (r.usable ? "yes" : "no") << '\t' << TsvField(r.identity) << '\n';
    return;
  }
  // The resource and device columns grow with their longest value plus two spaces: a 15-character
  // resource name gives a width of 17.
  std::size_t resource = 10, device = 6;
  for (const Row& r : rows) {
    resource = std::max(resource, r.resource.size() + 2);
    device = std::max(device, r.device.size() + 2);
  }
  // std::left stays in force for the rows below, but setw applies to one output only and is
  // repeated for each cell. The last column has no width, so its text can be of any length.
  out << std::left << std::setw(static_cast<int>(resource)) << "RESOURCE" << std::setw(8) << "LINK"
      << std::setw(static_cast<int>(device)) << "DEVICE" << std::setw(8) << "BAUD" << std::setw(6)
      << "FLOW" << std::setw(8) << "USABLE" << "IDENTITY OR REASON\n";
  for (const Row& r : rows)
    out << std::setw(static_cast<int>(resource)) << r.resource << std::setw(8) << r.link
        << std::setw(static_cast<int>(device)) << r.device << std::setw(8) << number(r.baud)
        << std::setw(6) << (r.baud > 0 ? std::to_string(r.flow) : "-") << std::setw(8)
        << (r.usable ? "yes" : "no") << r.identity << "\n";
}

int Play(const opts::Parsed& a) {
  if (!a.positional.empty()) return Usage("find", "find takes no file");
  const std::string format = a.Has("format") ? a.Value("format") : "table";
  if (format != "table" && format != "tsv" && format != "json")
    return Usage("find", "unknown format " + format + " (table, tsv or json)");
  AnalyzerChoice choice;
  if (const std::string problem = AnalyzerOptions(a, &choice); !problem.empty())
    return Usage("find", problem);
  // Nothing a search does needs undoing: Ctrl+C ends it at once.
  StopSignals stop;
  stop.ExitAtOnce(true);
  // Only a terminal gets the progress text; redirected standard error stays free of it.
  if (::isatty(STDERR_FILENO) == 1) {
    // The search takes seconds: say so on the terminal, and clear it before the table.
    std::fputs("searching the serial ports and GPIB ...", stderr);
    // The text has no line end, so the line is marked as pending until Find calls EndPendingLine.
    SetLinePending(true);
  }
  base::SystemClock clock;
  // The VISA layer and the Program share this one clock, which is declared before `p` and so
  // outlives it.
  visa::SetClock(clock);
  Program p(clock, kTool);
  return Find(p, choice, format, std::cout);
}

}  // namespace

// Start must succeed before Search is called; if either fails, nothing is printed to `out`.
int Find(Program& p, const AnalyzerChoice& choice, const std::string& format, std::ostream& out) {
  if (p.Start() != kDone || p.Search(choice) != kDone) return kFailed;
  EndPendingLine();
  const std::vector<Row> rows = Rows(p.s.search);
  Print(rows, format, out);
  // One usable analyzer is enough for success. If none is usable, the rows with their reasons have
  // still been printed.
  for (const Row& r : rows)
    if (r.usable) return kDone;
  return kFailed;
}

const Command& FindCommand() {
  static const Command c{"find", "find                  the instrument search, as a table, TSV or JSON",
                         kHelp, WithAnalyzerOptions({{"format", 0, "FORMAT"}}), Play};
  return c;
}

}  // namespace cli
