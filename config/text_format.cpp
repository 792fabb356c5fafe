/*
 * Builds text from a small printf-like pattern: Format walks it once, taking arguments in order,
 * and leaves the "%f" ones to FixedSix, whose std::to_chars ignores the locale.
 */
#include "config/text_format.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace config {

std::string FixedSix(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  // The largest double has 309 digits before the point; with sign, point and six decimals that is
  // 317 characters.
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
  if (ec != std::errc()) return "0.000000";
  return std::string(buf, end);
}

std::string Format(std::string_view fmt, std::initializer_list<FormatArg> args) {
  std::string out;
  auto next = args.begin();
  for (std::size_t i = 0; i < fmt.size(); ++i) {
    char c = fmt[i];
    if (c != '%' || i + 1 == fmt.size()) {
      out += c;
      continue;
    }
    char conv = fmt[++i];
    if (conv == '%') {
      out += '%';
      continue;
    }
    if (next == args.end()) continue;
    const FormatArg& a = *next++;
    switch (conv) {
      case 'i':
        if (auto* p = std::get_if<int>(&a)) out += std::to_string(*p);
        break;
      case 'f':
        if (auto* p = std::get_if<double>(&a)) out += FixedSix(*p);
        break;
      case 's':
        if (auto* p = std::get_if<std::string_view>(&a)) out += *p;
        break;
      default:
        out += '%';
        out += conv;
        // An unknown conversion is copied as it stands, and its argument goes back to the next
        // one.
        --next;
        break;
    }
  }
  return out;
}

}  // namespace config
