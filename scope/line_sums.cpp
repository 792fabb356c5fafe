#include "scope/line_sums.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>

namespace scope {
namespace {

// Lines summed side by side over the same samples: the samples are read once per group
// and the lanes' recurrences are independent, so they fill the vector units. Four lanes
// form a pack, which the compiler keeps in one 4-wide register (or two 2-wide ones).
#if defined(__GNUC__)
using Pack = double __attribute__((vector_size(32)));
#else
struct Pack {
  double v[4];
  double& operator[](int i) { return v[i]; }
  friend Pack operator+(Pack a, Pack b) { for (int i = 0; i < 4; ++i) a.v[i] += b.v[i]; return a; }
  friend Pack operator-(Pack a, Pack b) { for (int i = 0; i < 4; ++i) a.v[i] -= b.v[i]; return a; }
  friend Pack operator*(Pack a, Pack b) { for (int i = 0; i < 4; ++i) a.v[i] *= b.v[i]; return a; }
  friend Pack operator+(Pack a, double b) { for (int i = 0; i < 4; ++i) a.v[i] += b; return a; }
};
#endif
constexpr int kPackLanes = 4;
constexpr int kPacks = 4;
constexpr int kLanes = kPackLanes * kPacks;
// Rounding grows by about one unit per step of the recurrence; starting afresh from the
// exact angle every block keeps each term within ~kBlock units of the exact one.
constexpr std::int64_t kBlock = 2048;
// Segments of a window are summed separately and added in order, so their number must
// depend on the job alone, never on the thread count.
constexpr std::int64_t kTargetUnits = 64;
constexpr std::int64_t kMinSegment = 32768;

// Machines with 4-wide vectors and fused multiply-add run a clone of their own; the
// choice is made once, at load time, by a resolver that runs before the thread
// sanitizer's run-time is up, so that build has the plain function only.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__linux__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
void SegmentSums(const float* item, std::int64_t k0, std::int64_t k1, const std::uint64_t* steps,
                 std::uint64_t m, std::complex<double>* out) {
  Pack wc[kPacks], ws[kPacks], tr[kPacks], ti[kPacks];
  for (int p = 0; p < kPacks; ++p) {
    tr[p] = ti[p] = Pack{};
    for (int l = 0; l < kPackLanes; ++l) {
      const double w = TurnAngle(steps[p * kPackLanes + l], m);
      wc[p][l] = std::cos(w);
      ws[p][l] = std::sin(w);
    }
  }
  for (std::int64_t kb = k0; kb < k1; kb += kBlock) {
    // Horner's scheme from the block's last sample back to its first, S ← S·w + x[k],
    // gives Σ x[k] w^(k − kb) with one complex multiply per sample and lane.
    Pack sr[kPacks], si[kPacks];
    for (int p = 0; p < kPacks; ++p) sr[p] = si[p] = Pack{};
    const std::int64_t ke = std::min(kb + kBlock, k1);
    for (std::int64_t k = ke - 1; k >= kb; --k) {
      const double v = item[k];
#pragma GCC unroll 4
      for (int p = 0; p < kPacks; ++p) {
        const Pack re = sr[p] * wc[p] + (v - si[p] * ws[p]);  // two fused steps deep
        si[p] = sr[p] * ws[p] + si[p] * wc[p];
        sr[p] = re;
      }
    }
    // The block's sum turns on by the exact angle of its first sample.
    for (int p = 0; p < kPacks; ++p) {
      Pack c, s;
      for (int l = 0; l < kPackLanes; ++l) {
        const double a = TurnAngle(MulMod(steps[p * kPackLanes + l], static_cast<std::uint64_t>(kb), m), m);
        c[l] = std::cos(a);
        s[l] = std::sin(a);
      }
      tr[p] = tr[p] + (sr[p] * c - si[p] * s);
      ti[p] = ti[p] + (sr[p] * s + si[p] * c);
    }
  }
  for (int p = 0; p < kPacks; ++p)
    for (int l = 0; l < kPackLanes; ++l) out[p * kPackLanes + l] = {tr[p][l], ti[p][l]};
}

}  // namespace

double TurnAngle(std::uint64_t r, std::uint64_t m) {
  const double signed_r = r > m / 2 ? -static_cast<double>(m - r) : static_cast<double>(r);
  return 2.0 * std::numbers::pi * (signed_r / static_cast<double>(m));
}

std::uint64_t MulMod(std::uint64_t a, std::uint64_t b, std::uint64_t m) {
  __extension__ using Wide = unsigned __int128;
  return static_cast<std::uint64_t>(static_cast<Wide>(a) * b % m);
}

bool LineSums(const LineSumJob& job, std::vector<std::complex<double>>* sums) {
  const std::int64_t lines = static_cast<std::int64_t>(job.steps.size());
  const std::int64_t groups = (lines + kLanes - 1) / kLanes;
  const std::int64_t segments =
      std::max<std::int64_t>(1, std::min((kTargetUnits + groups - 1) / std::max<std::int64_t>(groups, 1),
                                         (job.n + kMinSegment - 1) / kMinSegment));
  const std::int64_t units = groups * segments;

  std::vector<std::uint64_t> steps(static_cast<std::size_t>(groups * kLanes), 0);
  std::copy(job.steps.begin(), job.steps.end(), steps.begin());
  std::vector<std::complex<double>> partial(steps.size() * static_cast<std::size_t>(segments));

  std::atomic<std::int64_t> next{0};
  std::atomic<std::int64_t> lane_segments_done{0};
  std::atomic<bool> stop{false};
  auto stopped = [&] {
    return stop.load(std::memory_order_relaxed) ||
           (job.cancel != nullptr && job.cancel->load(std::memory_order_relaxed));
  };
  auto work_one = [&]() -> bool {
    const std::int64_t u = next.fetch_add(1, std::memory_order_relaxed);
    if (u >= units) return false;
    const std::int64_t g = u / segments, seg = u % segments;
    const std::int64_t k0 = job.start + job.n * seg / segments;
    const std::int64_t k1 = job.start + job.n * (seg + 1) / segments;
    std::complex<double> out[kLanes];
    SegmentSums(job.item.data(), k0, k1, steps.data() + g * kLanes, job.modulus, out);
    for (int l = 0; l < kLanes; ++l)
      partial[static_cast<std::size_t>((g * kLanes + l) * segments + seg)] = out[l];
    lane_segments_done.fetch_add(std::min<std::int64_t>(kLanes, lines - g * kLanes),
                                 std::memory_order_relaxed);
    return true;
  };

  const int threads = static_cast<int>(std::clamp<std::int64_t>(job.threads, 1, units));
  std::vector<std::thread> helpers;
  helpers.reserve(static_cast<std::size_t>(threads - 1));
  for (int t = 1; t < threads; ++t)
    helpers.emplace_back([&] {
      while (!stopped() && work_one()) {
      }
    });
  std::int64_t reported = 0;
  while (!stopped() && work_one()) {
    if (!job.progress) continue;
    const std::int64_t done = lane_segments_done.load(std::memory_order_relaxed) / segments;
    if (done != reported && !job.progress(reported = done)) stop.store(true);
  }
  for (auto& helper : helpers) helper.join();
  if (stopped()) return false;
  if (job.progress && reported != lines && !job.progress(lines)) return false;

  sums->assign(static_cast<std::size_t>(lines), {});
  for (std::int64_t l = 0; l < lines; ++l)
    for (std::int64_t seg = 0; seg < segments; ++seg)
      (*sums)[static_cast<std::size_t>(l)] += partial[static_cast<std::size_t>(l * segments + seg)];
  return true;
}

}  // namespace scope
