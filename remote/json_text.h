#pragma once
// The small pieces of JSON the live view and the publisher write: Windows-1252 texts of
// the model as UTF-8 strings, numbers in the "C" form, time stamps in ISO 8601 UTC.

#include <cstdint>
#include <string>
#include <string_view>

namespace remote {

/// `text` (Windows-1252) as UTF-8.
std::string Utf8Of(std::string_view text);
/// Appends `utf8` as a quoted JSON string.
void AppendString(std::string* out, std::string_view utf8);
/// Appends a number with seven significant digits; null for NaN and infinities.
void AppendNumber(std::string* out, double v);
/// "2027-01-05T01:02:03.456Z" for nanoseconds since 1970.
std::string IsoUtc(std::int64_t wall_ns);

}  // namespace remote
