#include "measure/value_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace measure {
namespace {

int CopyText(const char* text, char* out) {
  const int n = static_cast<int>(std::strlen(text));
  std::memcpy(out, text, static_cast<std::size_t>(n));
  return n;
}

/// 10^p for p in [-kTenSpan, kTenSpan] as a 64-bit mantissa with its top bit set and a
/// binary exponent: 10^p ~ mant * 2^shift, off by less than one unit of the mantissa.
__extension__ typedef unsigned __int128 U128;

constexpr int kTenSpan = 340;
struct Ten {
  std::uint64_t mant;
  int shift;
};
const Ten* PowersOfTen() {
  static const std::vector<Ten> table = [] {
    std::vector<Ten> t(2 * kTenSpan + 1);
    char text[16];
    for (int p = -kTenSpan; p <= kTenSpan; ++p) {
      std::snprintf(text, sizeof text, "1e%d", p);  // no decimal point: locale-proof
      int e = 0;
      const long double f = std::frexp(std::strtold(text, nullptr), &e);  // [0.5, 1)
      t[static_cast<std::size_t>(p + kTenSpan)] = {
          static_cast<std::uint64_t>(std::ldexp(f, 64)), e - 64};
    }
    return t;
  }();
  return table.data() + kTenSpan;
}

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void PutPair(char* p, unsigned n) { std::memcpy(p, kPairs + 2 * n, 2); }

}  // namespace

int FormatValue(double v, char* out) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const int biased = static_cast<int>(bits >> 52 & 0x7FF);
  std::uint64_t mant = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) {
    if (mant != 0) return CopyText(bits >> 63 ? "-nan" : "nan", out);
    return CopyText(bits >> 63 ? "-inf" : "inf", out);
  }
  char* p = out;
  if (bits >> 63) *p++ = '-';
  std::uint32_t digits = 0;  // the seven significant digits
  int e10 = 0;
  if (biased != 0 || mant != 0) {
    // |v| = mant * 2^e2
    int e2 = biased - 1075;
    if (biased != 0) {
      mant |= std::uint64_t{1} << 52;
    } else {
      e2 = -1074;
    }
    const int top = 63 - __builtin_clzll(mant) + e2;  // 2^top <= |v| < 2^(top+1)
    e10 = (top * 78913) >> 18;                         // floor(top * log10 2)
    const Ten* ten = PowersOfTen();
    // |v| * 10^(6 - e10) as a fixed-point number with `frac_bits` fraction bits.
    U128 scaled = 0;
    int frac_bits = 0;
    for (int pass = 0; pass < 2; ++pass) {
      const Ten& t = ten[6 - e10];
      scaled = static_cast<U128>(mant) * t.mant;
      frac_bits = -(e2 + t.shift);
      if ((scaled >> frac_bits) < 10000000) break;
      ++e10;  // |v| < 20 * 10^e10: one step up is enough
    }
    const U128 one = U128{1} << frac_bits;
    const U128 frac = scaled & (one - 1);
    const U128 half = one >> 1;
    // The power of ten is off by under 2^-63 of itself, the scaled value (below 2^25)
    // by under 2^-38: a fraction this close to one half cannot be told from a tie, so
    // the exact conversion decides.
    const U128 doubt = one >> 36;
    if (frac + doubt >= half && frac <= half + doubt) {
      auto [end, ec] =
          std::to_chars(p, out + kValueTextSize, std::fabs(v), std::chars_format::scientific, 6);
      return ec == std::errc() ? static_cast<int>(end - out) : 0;
    }
    digits = static_cast<std::uint32_t>(scaled >> frac_bits) + (frac > half ? 1 : 0);
    if (digits >= 10000000) {
      digits /= 10;
      ++e10;
    } else if (digits < 1000000) {
      digits = 1000000;  // just under a power of ten, rounded up to it
    }
  }
  *p++ = static_cast<char>('0' + digits / 1000000);
  *p++ = '.';
  std::uint32_t rest = digits % 1000000;
  PutPair(p, rest / 10000);
  PutPair(p + 2, rest / 100 % 100);
  PutPair(p + 4, rest % 100);
  p += 6;
  *p++ = 'e';
  *p++ = e10 < 0 ? '-' : '+';
  unsigned e = static_cast<unsigned>(e10 < 0 ? -e10 : e10);
  if (e >= 100) {
    *p++ = static_cast<char>('0' + e / 100);
    e %= 100;
  }
  PutPair(p, e);
  return static_cast<int>(p + 2 - out);
}

}  // namespace measure
