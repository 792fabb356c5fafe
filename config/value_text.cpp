#include "config/value_text.h"

#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace config {
namespace {

int CopyText(const char* text, char* out) {
  const int n = static_cast<int>(std::strlen(text));
  std::memcpy(out, text, static_cast<std::size_t>(n));
  return n;
}

__extension__ typedef unsigned __int128 U128;

/// 10^p for p in [-kTenSpan, kTenSpan] as a 64-bit mantissa with its top bit set and a
/// binary exponent: 10^p ~ mant * 2^shift, off by less than one unit of the mantissa.
constexpr int kTenSpan = 340;
struct Ten {
  std::uint64_t mant;
  int shift;
};

/// What a value with its mantissa moved up to bit 63 needs from its octave
/// [2^top, 2^(top + 1)): the octave starts in decade e10 = floor(top * log10 2) and
/// reaches into the next one from `limit` on (the mantissa of the power of ten there),
/// if at all. For each of the two, the mantissa of 10^(6 - decade), shifted so that the
/// product's high word has kFracBits fraction bits.
struct Octave {
  std::uint64_t limit;
  std::uint64_t mant[2];
  std::int32_t e10;
};
constexpr int kFracBits = 39;
constexpr int kLowestTop = -1074, kHighestTop = 1023;

[[gnu::noinline]] const Octave* BuildOctaves() {
  static Ten tens[2 * kTenSpan + 1];
  char text[16];
  for (int p = -kTenSpan; p <= kTenSpan; ++p) {
    std::snprintf(text, sizeof text, "1e%d", p);  // no decimal point: locale-proof
    int e = 0;
    const long double f = std::frexp(std::strtold(text, nullptr), &e);  // [0.5, 1)
    tens[p + kTenSpan] = {static_cast<std::uint64_t>(std::ldexp(f, 64)), e - 64};
  }
  static Octave octaves[kHighestTop - kLowestTop + 1];
  for (int top = kLowestTop; top <= kHighestTop; ++top) {
    const int e10 = (top * 78913) >> 18;  // floor(top * log10 2), exact over this range
    Octave& o = octaves[top - kLowestTop];
    o.e10 = e10;
    for (int up = 0; up < 2; ++up) {
      const Ten& t = tens[6 - e10 - up + kTenSpan];
      // With a value m * 2^(top - 63), the unshifted product has -(top + shift + 1)
      // fraction bits, from 39 to 44 (see FormatValue).
      o.mant[up] = t.mant >> (-(top + t.shift + 1) - kFracBits);
    }
    const Ten& next = tens[e10 + 1 + kTenSpan];
    o.limit = next.shift + 63 == top ? next.mant : ~std::uint64_t{0};
  }
  return octaves;
}

/// Set once, by the first call; read without a guard, so that the common path makes
/// no call and saves no registers.
std::atomic<const Octave*> g_octaves{nullptr};

[[gnu::noinline, gnu::cold]] int FormatFirst(double v, char* out) {
  static const Octave* const table = BuildOctaves();
  g_octaves.store(table, std::memory_order_release);
  return FormatValue(v, out);
}

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

/// "e-99" to "e+99".
constexpr auto kExponents = [] {
  std::array<std::array<char, 4>, 199> texts{};
  for (int e = -99; e <= 99; ++e) {
    const int a = e < 0 ? -e : e;
    texts[static_cast<std::size_t>(e + 99)] = {'e', e < 0 ? '-' : '+', static_cast<char>('0' + a / 10),
                                               static_cast<char>('0' + a % 10)};
  }
  return texts;
}();

/// |v| to seven digits when the fast rounding cannot tell; out of line, so that the
/// common path keeps its registers.
[[gnu::noinline, gnu::cold]] int Exactly(double v, char* p, char* out) {
  const auto [end, ec] =
      std::to_chars(p, out + kValueTextSize, std::fabs(v), std::chars_format::scientific, 6);
  return ec == std::errc() ? static_cast<int>(end - out) : 0;
}

/// The eight bytes "d.dddddd" of seven digits, first digit in the lowest byte. The
/// three pairs are cut out side by side and then split into tens and units together,
/// lane by lane in one word: a short chain of multiplies.
std::uint64_t MantissaText(std::uint32_t digits) {
  const std::uint32_t first = digits / 1000000, four = digits / 10000, two = digits / 100;
  const std::uint64_t pairs = std::uint64_t{four - 100 * first} << 16 |
                              std::uint64_t{two - 100 * four} << 32 |
                              std::uint64_t{digits - 100 * two} << 48;
  const std::uint64_t tens = (pairs * 103 >> 10) & 0x000F000F000F0000;  // x / 10, x < 100
  return (tens | (pairs - 10 * tens) << 8 | first) + 0x303030303030'2E30;
}

/// Eight bytes, the lowest first.
void PutWord(char* p, std::uint64_t w) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &w, sizeof w);
  } else {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<char>(w >> 8 * i);
  }
}

}  // namespace

int FormatValue(double v, char* out) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const int biased = static_cast<int>(bits >> 52 & 0x7FF);
  if (biased == 0x7FF) [[unlikely]] {
    if ((bits << 12) != 0) return CopyText(bits >> 63 ? "-nan" : "nan", out);
    return CopyText(bits >> 63 ? "-inf" : "inf", out);
  }
  // The sign is written always and kept only when negative: signs of readings follow
  // no pattern a branch could learn. The same goes for decades below.
  out[0] = '-';
  char* const p = out + (bits >> 63);
  if ((bits << 1) == 0) return static_cast<int>(p - out) + CopyText("0.000000e+00", p);
  // The mantissa moved up to bit 63, so that every value, subnormals too, meets its
  // power of ten with the same precision.
  std::uint64_t mant = bits << 11 | std::uint64_t{1} << 63;
  int octave = biased - 1023 - kLowestTop;
  if (biased == 0) [[unlikely]] {
    const std::uint64_t low = bits & ((std::uint64_t{1} << 52) - 1);
    const int lead = std::countl_zero(low);
    mant = low << lead;
    octave = 63 - lead;  // |v| = low * 2^-1074
  }
  // One decade up from the octave's first when the value is not below the power of ten
  // in it. Where the table's mantissa of that power is not exact, a value on the wrong
  // side of it is within 2^-63 of the power and still comes out as 1.000000 times it:
  // just under 10^6 rounds up, and 10^7 is carried below.
  const Octave* const octaves = g_octaves.load(std::memory_order_acquire);
  if (octaves == nullptr) [[unlikely]] return FormatFirst(v, out);
  const Octave& o = octaves[octave];
  const int up = mant >= o.limit;
  int e10 = o.e10 + up;
  const auto hi = static_cast<std::uint64_t>((static_cast<U128>(mant) * o.mant[up]) >> 64);
  const std::uint64_t whole = hi >> kFracBits;
  const std::uint64_t rest = hi << (64 - kFracBits);  // the part rounded away, as 0.64
  // |v| * 10^(6 - e10) = hi * 2^-39 lies in [10^6, 10^7]. With the power's mantissa
  // unshifted, both factors have their top bit set, so the high word is at least 2^62
  // and has 39 to 44 fraction bits; shifting the mantissa down to 39 keeps it within
  // 2^-58 of the power. The high word loses under one unit, so hi * 2^-39 is within
  // 10^7 * 2^-58 + 2^-39 < 2^-34 of the exact product. A rest within 2^-32 of the half
  // cannot be told from a tie: the exact conversion decides.
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63, kDoubt = std::uint64_t{1} << 32;
  if (rest - kHalf + kDoubt <= 2 * kDoubt) [[unlikely]] return Exactly(v, p, out);
  auto digits = static_cast<std::uint32_t>(whole + (rest >> 63));
  if (digits >= 10000000) [[unlikely]] {  // 9.9999995... rounded up to the next decade
    digits = 1000000;
    ++e10;
  }
  PutWord(p, MantissaText(digits));
  if (const auto slot = static_cast<unsigned>(e10 + 99); slot < kExponents.size()) [[likely]] {
    std::memcpy(p + 8, kExponents[slot].data(), 4);
    return static_cast<int>(p + 12 - out);
  }
  const unsigned e = static_cast<unsigned>(e10 < 0 ? -e10 : e10);
  p[8] = 'e';
  p[9] = e10 < 0 ? '-' : '+';
  p[10] = static_cast<char>('0' + e / 100);
  std::memcpy(p + 11, kPairs + 2 * (e % 100), 2);
  return static_cast<int>(p + 13 - out);
}

}  // namespace config
