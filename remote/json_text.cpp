/*
 * Turns texts, numbers and time stamps into pieces of JSON. The Append functions add to a string
 * the caller owns, so a document grows piece by piece. AppendString copies bytes from 0x80 up
 * unchanged, so Windows-1252 text has to pass through Utf8Of first.
 */
#include "remote/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace remote {
namespace {

// Windows-1252 0x80..0x9F; 0 where the code page leaves a byte undefined.
constexpr char16_t kHigh[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013,
    0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// Writes at most three bytes, so `c` must stay below 0x10000, as the values from Utf8Of do. The
// euro sign 0x20AC becomes E2 82 AC.
void PutCode(std::string* out, char32_t c) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

std::string Utf8Of(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char b : text) {
    char32_t c = b;
    // Only 0x80 to 0x9F need the table; the other bytes equal their Unicode code points. An
    // undefined byte becomes the replacement character U+FFFD.
    if (b >= 0x80 && b < 0xA0) c = kHigh[b - 0x80] ? kHigh[b - 0x80] : 0xFFFD;
    PutCode(&out, c);
  }
  return out;
}

void AppendString(std::string* out, std::string_view utf8) {
  out->push_back('"');
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': *out += "\\\""; break;
      case '\\': *out += "\\\\"; break;
      case '\n': *out += "\\n"; break;
      case '\r': *out += "\\r"; break;
      case '\t': *out += "\\t"; break;
      default:
        if (c < 0x20 || c == '<' || c == '>' || c == '&') {
          // Markup characters escaped too: the text may end up inside a page.
          char u[8];
          std::snprintf(u, sizeof u, "\\u%04x", c);
          *out += u;
        } else {
          out->push_back(static_cast<char>(c));
        }
    }
  }
  out->push_back('"');
}

void AppendNumber(std::string* out, double v) {
  if (!std::isfinite(v)) {
    *out += "null";
    return;
  }
  // Not printf: a Qt program runs in the user's locale, whose decimal mark may be ",".
  char text[32];
  // Seven digits with sign, point and exponent fit well within 32 characters, so the conversion
  // cannot run out of room.
  const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 7);
  out->append(text, r.ptr);
}

std::string IsoUtc(std::int64_t wall_ns) {
  std::int64_t seconds = wall_ns / 1000000000;
  std::int64_t ns = wall_ns % 1000000000;
  // Division truncates towards zero, so times before 1970 need a borrow: -1 ns gives second -1 and
  // 999999999 ns, printed as 1969-12-31T23:59:59.999Z.
  if (ns < 0) {
    ns += 1000000000;
    --seconds;
  }
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<int>(ns / 1000000));
  return text;
}

}  // namespace remote
