/*
 * Runs the program's instrument search and prints its entries as rows of left-aligned columns,
 * with kDone as the result only when at least one entry is usable.
 */
#include <iomanip>
#include <ostream>

#include "tools/quenda-cli/commands.h"
#include "visa/visa.h"

namespace cli {
namespace {

// An identity that ends in a line end would otherwise leave a blank line after its row.
std::string Shown(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

int Find(Program& p, const AnalyzerChoice& choice, std::ostream& out) {
  if (p.Start() != kDone || p.Search(choice) != kDone) return kFailed;
  bool found = false;
  out << std::left << std::setw(18) << "RESOURCE" << std::setw(8) << "LINK" << std::setw(8)
      << "BAUD" << std::setw(6) << "FLOW" << std::setw(10) << "USABLE" << "IDENTITY\n";
  for (const state::SearchEntry& e : p.s.search.viparam) {
    const bool serial = e.intf_type == VI_INTF_ASRL;
    // Unusable entries are listed but do not count: a table of two "no" rows still returns
    // kFailed.
    found = found || !e.unusable;
    out << std::setw(18) << e.intf_name << std::setw(8) << (serial ? "serial" : "GPIB")
        << std::setw(8) << (serial ? std::to_string(e.baud) : "-") << std::setw(6)
        << (serial ? std::to_string(e.flow) : "-") << std::setw(10) << (e.unusable ? "no" : "yes")
        << Shown(e.identity) << "\n";
  }
  return found ? kDone : kFailed;
}

}  // namespace cli
