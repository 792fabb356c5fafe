/*
 * Compares logged harmonic currents with the limits of an equipment class and puts the outcome
 * into words. CheckHarmonics takes two passes over the orders, because the relief of one order
 * depends on the averages of others: the first reduces the readings to an average, a maximum and a
 * count of excesses, the partial odd current is formed from those averages, and the second judges.
 * HarmonicLimit serves both the single orders and PohcLimit, so measured and permitted partial
 * currents rest on the same tables.
 */
#include "analysis/harmonic_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace analysis {

const char* const kPrecheckDisclaimer =
    "A pre-check from the analyzer's readings, not a certified compliance test.";

std::optional<double> HarmonicLimit(HarmonicClass c, int n, const LimitBasis& basis) {
  if (n < 2 || n > kHighestLimitedOrder) return std::nullopt;
  switch (c) {
    case HarmonicClass::A: return ClassALimit(n);
    case HarmonicClass::B:
      if (auto a = ClassALimit(n)) return 1.5 * *a;
      return std::nullopt;
    case HarmonicClass::C:
      // The table gives a percentage, so the limit follows the fundamental: order 5 at 2 A is 10 /
      // 100 * 2 = 0.2 A.
      if (auto p = ClassCPercent(n, basis.power_factor)) return *p / 100.0 * basis.fundamental;
      return std::nullopt;
    case HarmonicClass::D: {
      const std::optional<double> per_watt = ClassDPerWatt(n);
      if (!per_watt) return std::nullopt;
      const double d = *per_watt * basis.power;
      const std::optional<double> cap = ClassALimit(n);
      // The limit grows with power until class A caps it: order 3 gets 3.4 mA/W * 300 W = 1.02 A,
      // but at 700 W the product 2.38 A is cut to 2.30 A.
      return cap ? std::min(d, *cap) : d;
    }
  }
  return std::nullopt;
}

// Adds the limits as a root of summed squares, the same way CheckHarmonics adds the averages; an
// order without a limit adds nothing. Class A comes to about 0.251 A.
double PohcLimit(HarmonicClass c, const LimitBasis& basis) {
  double sum = 0.0;
  for (int n = kPohcFirst; n <= kPohcLast; n += 2)
    if (auto l = HarmonicLimit(c, n, basis)) sum += *l * *l;
  return std::sqrt(sum);
}

double OrderResult::AveragePercent() const {
  // A missing or zero limit gives 0 instead of a division by zero.
  return limit && *limit > 0 ? 100.0 * average / *limit : 0.0;
}
double OrderResult::MaximumPercent() const {
  return limit && *limit > 0 ? 100.0 * maximum / *limit : 0.0;
}

const char* ClassName(HarmonicClass c) {
  switch (c) {
    case HarmonicClass::A: return "A";
    case HarmonicClass::B: return "B";
    case HarmonicClass::C: return "C";
    case HarmonicClass::D: return "D";
  }
  return "?";
}

std::optional<HarmonicClass> ParseClass(const std::string& text) {
  if (text.size() != 1) return std::nullopt;
  switch (text[0]) {
    case 'A': case 'a': return HarmonicClass::A;
    case 'B': case 'b': return HarmonicClass::B;
    case 'C': case 'c': return HarmonicClass::C;
    case 'D': case 'd': return HarmonicClass::D;
    default: return std::nullopt;
  }
}

namespace {

// The tables give two or three digits; a reading equal to a limit (or to 150 % of it)
// must not fail by the last bit of a product.
constexpr double kSlack = 1e-9;
bool Above(double v, double limit) { return v > limit * (1.0 + kSlack); }

bool InPohc(int n) { return n >= kPohcFirst && n <= kPohcLast && n % 2 != 0; }

std::string Watts(double w) {
  char b[48];
  std::snprintf(b, sizeof b, "%.1f W", w);
  return b;
}

}  // namespace

CheckResult CheckHarmonics(const CheckInput& in) {
  CheckResult r;
  r.cls = in.cls;
  r.basis = in.basis;
  const bool with_pohc = in.cls == HarmonicClass::A || in.cls == HarmonicClass::B;

  for (const OrderReadings& o : in.orders) {
    OrderResult res;
    res.order = o.order;
    res.limit = HarmonicLimit(in.cls, o.order, in.basis);
    double sum = 0.0;
    bool any_counted = false;
    const std::size_t n = o.size();
    for (std::size_t k = 0; k < n; ++k) {
      const double v = std::fabs(o.at(k));
      // Taken before the disregard test, so the maximum also covers readings that the average
      // leaves out.
      res.maximum = std::max(res.maximum, v);
      const double share = k < in.input_current.size() ? kDisregardShare * in.input_current[k] : 0.0;
      // The larger threshold decides: at 2 A input current 0.006 * 2 = 12 mA replaces the 5 mA. A
      // reading beyond the end of input_current has a share of 0 and falls back to 5 mA.
      if (v < std::max(kDisregardAmperes, share)) continue;
      any_counted = true;
      sum += v;
      if (res.limit && Above(v, 1.5 * *res.limit)) ++res.readings_over;
    }
    res.disregarded = !any_counted;
    // Divides by the count of all readings, not of those summed: 0.1, 0.002, 0.2 and 0.004 A
    // average 0.3 / 4 = 0.075 A.
    res.average = n == 0 ? 0.0 : sum / static_cast<double>(n);
    r.orders.push_back(res);
  }

  // The partial odd current of the averages, when every order of it is logged.
  int pohc_orders = 0;
  double pohc_sum = 0.0;
  for (const OrderResult& o : r.orders)
    if (InPohc(o.order)) {
      ++pohc_orders;
      pohc_sum += o.average * o.average;
    }
  // (39 - 21) / 2 + 1 = 10 orders are needed. They are counted, not matched one by one, so the
  // input must list an order once.
  r.pohc_known = pohc_orders == (kPohcLast - kPohcFirst) / 2 + 1;
  r.pohc = std::sqrt(pohc_sum);
  r.pohc_limit = PohcLimit(in.cls, in.basis);
  const bool relief = with_pohc && r.pohc_known && !Above(r.pohc, r.pohc_limit);

  for (OrderResult& o : r.orders) {
    // These orders keep the passing defaults of OrderResult.
    if (!o.limit || o.disregarded) continue;
    o.relieved = relief && InPohc(o.order);
    // Relief widens the average's limit alone; single readings are held to 150 % either way. Class
    // A order 21 goes from 2.25 / 21 = 0.107 A to 0.161 A.
    o.average_ok = !Above(o.average, (o.relieved ? 1.5 : 1.0) * *o.limit);
    o.readings_ok = o.readings_over == 0;
    o.pass = o.average_ok && o.readings_ok;
    if (!o.pass) {
      r.pass = false;
      r.failed.push_back(o.order);
    }
  }

  if (with_pohc && !r.pohc_known)
    r.notes.push_back("The partial odd harmonic current needs every odd order from 21 to 39; "
                      "without them orders 21 to 39 are held to their own limits.");
  // Notes about the power range leave the verdict as it is.
  if (in.cls == HarmonicClass::C && in.basis.power <= kClassCMinPower)
    r.notes.push_back("Class C limits apply above 25 W; lighting of " + Watts(in.basis.power) +
                      " has other rules, which this pre-check does not apply.");
  if (in.cls == HarmonicClass::D &&
      (in.basis.power <= kClassDMinPower || in.basis.power > kClassDMaxPower))
    r.notes.push_back("Class D limits apply from 75 W to 600 W; the power is " +
                      Watts(in.basis.power) + ".");
  return r;
}

std::string CheckResult::Verdict() const {
  std::string v;
  if (pass) {
    v = "within the limits";
  } else {
    v = "above the limits at order";
    v += failed.size() > 1 ? "s " : " ";
    for (std::size_t k = 0; k < failed.size(); ++k)
      v += (k ? ", " : "") + std::to_string(failed[k]);
  }
  return v;
}

}  // namespace analysis
