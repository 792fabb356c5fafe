/*
 * Sorts a subcommand's words into positional words, valued options and flags, and turns option
 * texts into numbers. ParseArgs stops at the first usage error and leaves it in `error`, so a
 * caller has to look there before it trusts the rest.
 */
#include "tools/quenda-cli/args.h"

#include <charconv>
#include <cmath>

namespace cli {

std::string Args::Value(const std::string& option) const {
  const auto it = values.find(option);
  return it == values.end() ? std::string() : it->second;
}

Args ParseArgs(int argc, char** argv, int first, const std::set<std::string>& valued,
               const std::set<std::string>& flags) {
  Args a;
  for (int i = first; i < argc; ++i) {
    const std::string w = argv[i];
    if (w == "--help" || w == "-h") {
      a.help = true;
    } else if (valued.count(w)) {
      if (i + 1 >= argc) {
        a.error = "missing value after " + w;
        return a;
      }
      if (a.values.count(w)) {
        a.error = w + " given twice";
        return a;
      }
      // The next word is taken whatever it looks like, so "--from -5" stores "-5" and is not read
      // as an unknown option.
      a.values[w] = argv[++i];
    } else if (flags.count(w)) {
      a.flags.insert(w);
    } else if (w.size() > 1 && w[0] == '-') {
      a.error = "unknown option " + w;
      return a;
    } else {
      a.positional.push_back(w);
    }
  }
  return a;
}

bool ParseInt(const std::string& text, int lo, int hi, int* out) {
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars stops at the first character that does not fit, so "12x" is caught by the end check
  // and "" by the error code. `*out` keeps its old value on failure.
  if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
  *out = v;
  return true;
}

bool ParseReal(const std::string& text, double* out) {
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

}  // namespace cli
