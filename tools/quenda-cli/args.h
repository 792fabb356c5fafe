#pragma once
// The command line of one subcommand: positional words, options with a value, flags.

#include <map>
#include <set>
#include <string>
#include <vector>

namespace cli {

struct Args {
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;  // option -> its value
  std::set<std::string> flags;
  bool help = false;
  std::string error;  // a usage problem; empty when the line is sound

  bool Has(const std::string& option) const { return values.count(option) || flags.count(option); }
  std::string Value(const std::string& option) const;
};

/// Parses argv[first...]: options in `valued` take the next word, those in `flags` none;
/// "--help" and "-h" ask for the help text; anything else starting with "-" is an error.
Args ParseArgs(int argc, char** argv, int first, const std::set<std::string>& valued,
               const std::set<std::string>& flags = {});

/// A whole decimal number within [lo, hi]; false otherwise.
bool ParseInt(const std::string& text, int lo, int hi, int* out);
/// A whole decimal real (finite, "C" form); false otherwise.
bool ParseReal(const std::string& text, double* out);

}  // namespace cli
