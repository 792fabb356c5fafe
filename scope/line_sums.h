#pragma once
// Direct sums Σ x[k] e^{+iθk} of chosen lines over a window, in blocks of samples: each
// block's sums are one matrix product with a table of the terms over a block, turned by
// the exact angle of the block's first sample; shared out across threads for long windows.

#include <atomic>
#include <complex>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace scope {

/// Lines whose angle per sample is 2π × steps[l] / modulus (steps[l] < modulus).
struct LineSumJob {
  std::span<const float> item;       ///< the whole item: k counts from its first sample
  std::int64_t start = 0;            ///< first sample of the window
  std::int64_t n = 0;                ///< window length; start + n ≤ item.size()
  std::uint64_t modulus = 1;
  std::span<const std::uint64_t> steps;
  int threads = 1;
  /// Called on the calling thread with lines done; false stops.
  std::function<bool(std::int64_t done)> progress;
  const std::atomic<bool>* cancel = nullptr;
};

/// Fills `sums` (one per step, not divided by n); the result does not depend on the
/// number of threads. Returns false when stopped.
bool LineSums(const LineSumJob& job, std::vector<std::complex<double>>* sums);

/// 2π × r / m (r < m) as an angle in [−π, π], where sine and cosine are most accurate.
double TurnAngle(std::uint64_t r, std::uint64_t m);

/// (a × b) mod m without overflow.
std::uint64_t MulMod(std::uint64_t a, std::uint64_t b, std::uint64_t m);

}  // namespace scope
