// FormatValue against printf's "%.6e", byte for byte, where a fast conversion goes wrong:
// rounding decisions at and next to ties, decade and octave boundaries, the ends of the
// exponent range and subnormals.
#include "config/value_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

using Limits = std::numeric_limits<double>;

/// The text of FormatValue, checking on the way that it writes nothing past its length:
/// the table formats straight into space-filled columns.
std::string ValueText(double v) {
  char buf[config::kValueTextSize + 8];
  std::memset(buf, '#', sizeof buf);
  const int n = config::FormatValue(v, buf);
  EXPECT_GT(n, 0);
  EXPECT_LE(n, config::kValueTextSize);
  for (std::size_t i = static_cast<std::size_t>(n); i < sizeof buf; ++i)
    if (buf[i] != '#') {
      ADD_FAILURE() << "byte " << i << " written past the length " << n;
      break;
    }
  return std::string(buf, static_cast<std::size_t>(n > 0 ? n : 0));
}

std::string PrintfText(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6e", v);
  return buf;
}

double Ulps(double v, int n) {
  for (; n > 0; --n) v = std::nextafter(v, Limits::infinity());
  for (; n < 0; ++n) v = std::nextafter(v, -Limits::infinity());
  return v;
}

/// The double a decimal text reads as (no decimal point in the text: locale-proof).
double Read(const char* text) { return std::strtod(text, nullptr); }

// printf is the reference, in the "C" locale whatever the process had.
class FormatValueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::setlocale(LC_ALL, nullptr);
    saved_ = old != nullptr ? old : "C";
    std::setlocale(LC_ALL, "C");
  }
  void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

  /// Compares v and its neighbours `ulps` either side, in both signs; counts failures
  /// so that a broken build stops after a few.
  void Check(double v, int ulps = 0) {
    for (int k = -ulps; k <= ulps && bad_ < 10; ++k) {
      for (double w : {Ulps(v, k), -Ulps(v, k)}) {
        const std::string want = PrintfText(w);
        const std::string got = ValueText(w);
        if (got != want) {
          ++bad_;
          char bits[32];
          std::snprintf(bits, sizeof bits, "%a", w);
          ADD_FAILURE() << bits << ": printf " << want << ", FormatValue " << got;
        }
      }
    }
  }

  int bad_ = 0;

 private:
  std::string saved_;
};

TEST_F(FormatValueTest, GivesTheBytesOfPrintfForEdgeValues) {
  using F = std::numeric_limits<float>;
  const double edges[] = {
      0.0, 1.0, 10.0, 0.1, 1e-5, 1e5, 1e22, 1e23, 1e-300, 1e300, 9.9999995, 9.9999994999,
      9.99999950001, 99999.995, 0.99999995, 9.9999995e-7, 9.9999995e-10, 9.9999996e+37,
      999999.5, 9999999.5, 1234567.5, 1234568.5, 1.0000005, 1.0000015, 2.5e-6, 0.5, 1.5e-45,
      Limits::max(), Limits::min(), Limits::denorm_min(), Limits::min() / 3,
      Limits::min() - Limits::denorm_min(), F::max(), F::min(), F::denorm_min(), F::min() / 7,
      static_cast<double>(0.1f), static_cast<double>(230.1f), static_cast<double>(9.9999995e-3f),
      123456789.0, 0.00123456789, 1e-99, 1e-100, 9.9999995e99, 9.99999949e99, 1e100, 1e-101,
      9.9999995e-101, 1.7976931348623157e308, 4.9406564584124654e-324, 1e-320,
  };
  for (double v : edges) Check(v, 2);
  for (double v : {Limits::infinity(), Limits::quiet_NaN()}) {
    EXPECT_EQ(ValueText(v), PrintfText(v));
    EXPECT_EQ(ValueText(-v), PrintfText(-v));
  }
  EXPECT_EQ(ValueText(-0.0), "-0.000000e+00");
}

// Where the decade of a value is decided: every power of ten and every power of two,
// from the subnormals to the largest double, with the values a few units either side.
TEST_F(FormatValueTest, GivesTheBytesOfPrintfAtEveryPowerOfTenAndTwo) {
  char text[16];
  for (int p = -323; p <= 308; ++p) {
    std::snprintf(text, sizeof text, "1e%d", p);
    Check(Read(text), 4);
    std::snprintf(text, sizeof text, "99999995e%d", p - 7);  // 9.9999995e(p)
    Check(Read(text), 2);
  }
  for (int p = -1074; p <= 1023; ++p) Check(std::ldexp(1.0, p), 1);
}

// A fraction of the seventh digit next to one half, where the fast rounding hands over
// to the exact one: the double nearest each decimal tie and its neighbours, at every
// exponent, and ties that a double holds exactly (printf rounds those to even).
TEST_F(FormatValueTest, GivesTheBytesOfPrintfAtAndNextToTies) {
  std::mt19937_64 rng(20261218);
  std::uniform_int_distribution<long> seven(1000000, 9999999);
  char text[40];
  for (int e = -323; e <= 308; ++e) {
    for (int i = 0; i < 3; ++i) {
      std::snprintf(text, sizeof text, "%ld5e%d", seven(rng), e - 7);  // d.dddddd5e(e)
      Check(Read(text), 3);
    }
    std::snprintf(text, sizeof text, "10000005e%d", e - 7);  // 1.0000005e(e)
    Check(Read(text), 3);
  }
  // (n + 1/2) * 10^k exactly: (2n + 1) * 5^k * 2^(k - 1) for k >= 0, and for k < 0 with
  // 2n + 1 a multiple of 5^-k.
  for (int i = 0; i < 400; ++i) {
    const long n = seven(rng);
    for (int k = 0; k <= 12; ++k) {
      const double odd = static_cast<double>(2 * n + 1) * std::pow(5.0, k);  // < 2^53
      Check(std::ldexp(odd, k - 1), 1);
    }
    for (int k = 1; k <= 9; ++k) {
      const long five = static_cast<long>(std::pow(5.0, k));
      const long odd = (2 * n + 1) / five * five;  // a multiple of 5^k below 2n + 1
      if (odd % 2 == 0 || odd < 2000000) continue;
      Check(std::ldexp(static_cast<double>(odd / five), -k - 1), 1);  // odd / (2 * 10^k)
    }
  }
  EXPECT_EQ(bad_, 0);
}

TEST_F(FormatValueTest, GivesTheBytesOfPrintfForASeededSweep) {
  std::mt19937_64 rng(20260512);
  for (int i = 0; i < 60000 && bad_ < 10; ++i) {
    // Any double bit pattern, as combined readings are (nan and inf included); every
    // other one, as printf is slow with the far exponents most of them have.
    if (i % 2 == 0) {
      const std::uint64_t d = rng();
      double g;
      std::memcpy(&g, &d, sizeof g);
      Check(g);
    }
    // Any float bit pattern, as the reply words are.
    const auto w = static_cast<std::uint32_t>(rng());
    float f;
    std::memcpy(&f, &w, sizeof f);
    Check(f);
  }
  // Means of float readings, the averaging path.
  std::uniform_real_distribution<float> reading(-500.0f, 500.0f);
  for (int i = 0; i < 30000 && bad_ < 10; ++i)
    Check((static_cast<double>(reading(rng)) * 3 + reading(rng)) / 4);
  EXPECT_EQ(bad_, 0);
}

}  // namespace
