#include "measure/value_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
[[gnu::noinline]] const Ten* BuildPowersOfTen() {
  static Ten table[2 * kTenSpan + 1];
  char text[16];
  for (int p = -kTenSpan; p <= kTenSpan; ++p) {
    std::snprintf(text, sizeof text, "1e%d", p);  // no decimal point: locale-proof
    int e = 0;
    const long double f = std::frexp(std::strtold(text, nullptr), &e);  // [0.5, 1)
    table[p + kTenSpan] = {static_cast<std::uint64_t>(std::ldexp(f, 64)), e - 64};
  }
  return table + kTenSpan;
}

const Ten* PowersOfTen() {
  static const Ten* const table = BuildPowersOfTen();
  return table;
}

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

/// |v| to seven digits when the fast rounding cannot tell; out of line, so that the
/// common path keeps its registers.
[[gnu::noinline, gnu::cold]] int Exactly(double v, char* p, char* out) {
  const auto [end, ec] =
      std::to_chars(p, out + kValueTextSize, std::fabs(v), std::chars_format::scientific, 6);
  return ec == std::errc() ? static_cast<int>(end - out) : 0;
}

/// The eight bytes "d.dddddd" of seven digits, first digit in the lowest byte: all
/// digits are split at once, lane by lane, in one 64-bit word.
std::uint64_t MantissaText(std::uint64_t digits) {
  const std::uint64_t high = digits / 10000;
  std::uint64_t x = high | (digits - high * 10000) << 32;  // two lanes of four digits
  const std::uint64_t hundreds = (x * 10486 >> 20) & 0x0000007F0000007F;  // x / 100, x < 10^4
  x = hundreds | (x - hundreds * 100) << 16;                               // four lanes of two
  const std::uint64_t tens = (x * 103 >> 10) & 0x000F000F000F000F;         // x / 10, x < 100
  x = tens | (x - tens * 10) << 8;                                         // eight digits
  x |= 0x3030303030303030;
  // "0ddddddd" becomes "d.dddddd".
  return (x & ~std::uint64_t{0xFFFF}) | std::uint64_t{'.'} << 8 | (x >> 8 & 0xFF);
}

void PutWord(char* p, std::uint64_t w, int n) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &w, static_cast<std::size_t>(n));
  } else {
    for (int i = 0; i < n; ++i) p[i] = static_cast<char>(w >> 8 * i);
  }
}

}  // namespace

int FormatValue(double v, char* out) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const int biased = static_cast<int>(bits >> 52 & 0x7FF);
  std::uint64_t mant = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) [[unlikely]] {
    if (mant != 0) return CopyText(bits >> 63 ? "-nan" : "nan", out);
    return CopyText(bits >> 63 ? "-inf" : "inf", out);
  }
  // The sign is written always and kept only when negative: signs of readings follow
  // no pattern a branch could learn. The same goes for decades below.
  out[0] = '-';
  char* const p = out + (bits >> 63);
  if ((bits << 1) == 0) return static_cast<int>(p - out) + CopyText("0.000000e+00", p);
  // |v| = mant * 2^e2, the mantissa moved up to bit 63 so that every value, subnormals
  // too, meets the table with the same precision.
  mant |= std::uint64_t{biased != 0} << 52;
  int e2 = biased - 1075 + (biased == 0);
  const int lead = std::countl_zero(mant);
  mant <<= lead;
  e2 -= lead;
  int e10 = ((e2 + 63) * 78913) >> 18;  // floor(log10 2^top), exact over the whole range
  // One decade up when 10^(e10 + 1) lies in the same octave and the value is not below
  // it. Where the table's mantissa of that power is not exact, a value on the wrong side
  // of it is within 2^-63 of the power and still comes out as 1.000000 times it: just
  // under 10^6 rounds up, and 10^7 is carried below.
  const Ten* const tens = PowersOfTen();
  const Ten& next = tens[e10 + 1];
  e10 += (next.shift == e2) & (mant >= next.mant);
  const Ten& t = tens[6 - e10];
  const auto hi = static_cast<std::uint64_t>((static_cast<U128>(mant) * t.mant) >> 64);
  const int frac_bits = -(e2 + t.shift + 64);
  const std::uint64_t whole = hi >> frac_bits;
  const std::uint64_t rest = hi & ((std::uint64_t{1} << frac_bits) - 1);  // rounded away
  const std::uint64_t half = std::uint64_t{1} << (frac_bits - 1);
  // |v| * 10^(6 - e10) = hi * 2^-frac_bits lies in [10^6, 10^7]. Both factors have
  // their top bit set, so hi >= 2^62 and frac_bits is in [39, 44]. The power of ten is
  // within 2^-63 of itself and hi loses under one unit, so hi * 2^-frac_bits is within
  // 2^-39.7 + 2^-39 < 2^-38 of the exact product. A rest within 2^-36 of the half
  // cannot be told from a tie: the exact conversion decides.
  const std::uint64_t doubt = std::uint64_t{1} << (frac_bits - 36);
  if (rest - half + doubt <= 2 * doubt) [[unlikely]] return Exactly(v, p, out);
  std::uint64_t digits = whole + (rest > half);
  if (digits >= 10000000) [[unlikely]] {  // 9.9999995... rounded up to the next decade
    digits = 1000000;
    ++e10;
  }
  PutWord(p, MantissaText(digits), 8);
  // "e+dd", and a third exponent digit for |e10| >= 100.
  char* q = p + 8;
  q[0] = 'e';
  q[1] = e10 < 0 ? '-' : '+';
  unsigned e = static_cast<unsigned>(e10 < 0 ? -e10 : e10);
  if (e >= 100) [[unlikely]] {
    const unsigned hundreds = e / 100;
    q[2] = static_cast<char>('0' + hundreds);
    ++q;
    e -= 100 * hundreds;
  }
  std::memcpy(q + 2, kPairs + 2 * e, 2);
  return static_cast<int>(q + 4 - out);
}

}  // namespace measure
