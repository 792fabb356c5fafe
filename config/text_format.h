#pragma once
// printf-style formatting of the few conversions the analyzer scripts and list texts
// use ("%i", "%f" with six decimals, "%s"), independent of the process locale: the
// front end may switch LC_NUMERIC, and the analyzer needs a decimal point.

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace config {

using FormatArg = std::variant<int, double, std::string_view>;

/// Formats `fmt` with "%i", "%f" and "%s" taken from `args` in order; "%%" is a "%".
/// A conversion without an argument of its kind is left out.
std::string Format(std::string_view fmt, std::initializer_list<FormatArg> args);

/// "%f": fixed point with six decimals.
std::string FixedSix(double v);

}  // namespace config
