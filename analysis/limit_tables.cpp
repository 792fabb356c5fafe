// IEC 61000-3-2 and IEC 61000-3-3 limits. Every figure of the pre-checks is in this file.
#include "analysis/limit_tables.h"

#include <iterator>

namespace analysis {

const char* const kHarmonicEdition =
    "IEC 61000-3-2:2018 (edition 5.0; limits unchanged since edition 3.0), Table 1 to Table 3";
const char* const kFlickerEdition = "IEC 61000-3-3:2013 (edition 3.0), clause 5";

namespace {

struct Fixed {
  int order;
  double value;
};

// Class A, amperes.
constexpr Fixed kClassA[] = {{2, 1.08}, {3, 2.30}, {4, 0.43}, {5, 1.14}, {6, 0.30},
                             {7, 0.77}, {9, 0.40}, {11, 0.33}, {13, 0.21}};
constexpr double kClassAOddFrom15 = 0.15 * 15;  // / n, odd 15..39
constexpr double kClassAEvenFrom8 = 0.23 * 8;   // / n, even 8..40

// Class C, per cent of the fundamental; order 3 is 30 x lambda.
constexpr Fixed kClassC[] = {{2, 2.0}, {5, 10.0}, {7, 7.0}, {9, 5.0}};
constexpr double kClassCThirdPerLambda = 30.0;
constexpr double kClassCOddFrom11 = 3.0;

// Class D, milliamperes per watt; 3.85 / n from order 13.
constexpr Fixed kClassD[] = {{3, 3.4}, {5, 1.9}, {7, 1.0}, {9, 0.5}, {11, 0.35}};
constexpr double kClassDOddFrom13 = 3.85;

std::optional<double> Lookup(const Fixed* begin, const Fixed* end, int order) {
  for (const Fixed* f = begin; f != end; ++f)
    if (f->order == order) return f->value;
  return std::nullopt;
}

bool Odd(int n) { return n % 2 != 0; }

}  // namespace

std::optional<double> ClassALimit(int order) {
  if (auto v = Lookup(std::begin(kClassA), std::end(kClassA), order)) return v;
  if (Odd(order) && order >= 15 && order <= 39) return kClassAOddFrom15 / order;
  if (!Odd(order) && order >= 8 && order <= 40) return kClassAEvenFrom8 / order;
  return std::nullopt;
}

std::optional<double> ClassCPercent(int order, double lambda) {
  if (order == 3) return kClassCThirdPerLambda * lambda;
  if (auto v = Lookup(std::begin(kClassC), std::end(kClassC), order)) return v;
  if (Odd(order) && order >= 11 && order <= 39) return kClassCOddFrom11;
  return std::nullopt;
}

std::optional<double> ClassDPerWatt(int order) {
  if (auto v = Lookup(std::begin(kClassD), std::end(kClassD), order)) return *v / 1000.0;
  if (Odd(order) && order >= 13 && order <= 39) return kClassDOddFrom13 / order / 1000.0;
  return std::nullopt;
}

}  // namespace analysis
