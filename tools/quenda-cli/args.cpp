/*
 * Strict number readers for command-line words: the whole text must be a number, so "12x", "" and
 * " 5" fail, and *out changes only on success.
 */
#include "tools/quenda-cli/args.h"

#include <charconv>
#include <cmath>

namespace cli {

bool ParseInt(const std::string& text, int lo, int hi, int* out) {
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
  *out = v;
  return true;
}

bool ParseReal(const std::string& text, double* out) {
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars also accepts "inf" and "nan", hence the separate test for a finite value.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

}  // namespace cli
