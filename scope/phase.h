#pragma once
// atan2 in degrees for whole arrays of lines, within about one unit in the last place of
// the library's atan2. Every value is formed on both sides of each choice, so that a
// loop over it compiled without trapping math has selections only and runs on vector
// units (the library's atan2 is a call per line and took a third of a transform's time).

#include <cfloat>
#include <cmath>
#include <numbers>

namespace scope {

/// atan2(y, x) × 180 / π, including the signed-zero cases.
inline double PhaseDegrees(double y, double x) {
  constexpr double kTanEighth = 0.41421356237309503;
  const double ax = std::fabs(x), ay = std::fabs(y);
  const bool steep = ay > ax;
  const double num = steep ? ax : ay, den = steep ? ay : ax;
  const double t = num / (den > DBL_MIN ? den : DBL_MIN);  // in [0, 1]; 0 when both are 0
  // atan(t) = π/4 + atan((t − 1) / (t + 1)) brings t into the polynomial's range.
  const bool upper = t > kTanEighth;
  const double folded = (t - 1) / (t + 1);
  const double u = upper ? folded : t;
  const double z = u * u;
  // atan(u) = u + u z P(z), z = u², for |u| ≤ tan(π/8): a Chebyshev fit, error < 2.2e-16.
  const double poly =
      ((((((((((-0.028581646014936322 * z + 0.04704242505158701) * z - 0.0536141798009642) * z +
               0.05912236270524567) * z - 0.06670940193399952) * z + 0.07692659107461189) * z -
            0.09090926274636932) * z + 0.11111111596063394) * z - 0.1428571429294085) * z +
         0.20000000000047077) * z - 0.33333333333333737);
  const double r0 = (upper ? std::numbers::pi / 4 : 0.0) + (u + u * z * poly);
  const double r1_steep = std::numbers::pi / 2 - r0;
  const double r1 = steep ? r1_steep : r0;
  const double r2_left = std::numbers::pi - r1;
  const double r2 = std::copysign(1.0, x) < 0 ? r2_left : r1;
  const double r3 = -r2;
  const double r = std::copysign(1.0, y) < 0 ? r3 : r2;
  return r * (180 / std::numbers::pi);
}

}  // namespace scope
