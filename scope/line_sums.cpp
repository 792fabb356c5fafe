#include "scope/line_sums.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <thread>

namespace scope {
namespace {

// Lines summed side by side over the same samples: the samples are read once per group
// and the lanes' sums are independent, so they fill the vector units. Four lanes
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
// Samples per block: the table of terms (kBlock × 2 × kLanes doubles) stays in the
// second-level cache, and a block's sum turns on by one exact angle.
constexpr std::int64_t kBlock = 1024;
// Segments of a window are summed separately and added in order, so their number must
// depend on the job alone, never on the thread count.
constexpr std::int64_t kTargetUnits = 64;
constexpr std::int64_t kMinSegment = 32768;

// Each block's sums are a product of its samples with a table of the terms
// e^{iθ b}, b = 0 … kBlock − 1, taken from the exact angles: one fused multiply-add per
// sample and pack with no chain from sample to sample (a rotation recurrence carries
// each sum through a complex multiply per sample), and terms as exact as the angles.
// Per b: the kPacks cosine packs, then the kPacks sine packs. An array new, since a
// vector's element type would lose the packs' alignment as a template argument.
struct Table {
  std::unique_ptr<Pack[]> terms;
};

Table TermTable(const std::uint64_t* steps, std::uint64_t m, std::int64_t rows) {
  Table t;
  t.terms.reset(new Pack[static_cast<std::size_t>(rows * 2 * kPacks)]);
  for (std::int64_t b = 0; b < rows; ++b) {
    Pack* row = t.terms.get() + b * 2 * kPacks;
    for (int p = 0; p < kPacks; ++p)
      for (int l = 0; l < kPackLanes; ++l) {
        const double a = TurnAngle(MulMod(steps[p * kPackLanes + l], static_cast<std::uint64_t>(b), m), m);
        row[p][l] = std::cos(a);
        row[kPacks + p][l] = std::sin(a);
      }
  }
  return t;
}

// Machines with 4-wide vectors and fused multiply-add run a clone of their own; the
// choice is made once, at load time, by a resolver that runs before the thread
// sanitizer's run-time is up, so that build has the plain function only.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__linux__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
void SegmentSums(const float* item, std::int64_t k0, std::int64_t k1, const std::uint64_t* steps,
                 std::uint64_t m, const Pack* table, std::complex<double>* out) {
  Pack tr[kPacks], ti[kPacks];
  for (int p = 0; p < kPacks; ++p) tr[p] = ti[p] = Pack{};
  // The block's sum turns on by the exact angle of its first sample.
  const auto add = [&](std::int64_t kb, const Pack* sc, const Pack* ss) {
    for (int p = 0; p < kPacks; ++p) {
      Pack c, s;
      for (int l = 0; l < kPackLanes; ++l) {
        const double a = TurnAngle(MulMod(steps[p * kPackLanes + l], static_cast<std::uint64_t>(kb), m), m);
        c[l] = std::cos(a);
        s[l] = std::sin(a);
      }
      tr[p] = tr[p] + (sc[p] * c - ss[p] * s);
      ti[p] = ti[p] + (sc[p] * s + ss[p] * c);
    }
  };
  std::int64_t kb = k0;
  // Whole blocks by threes, half the lanes at a time: each row of terms loaded serves
  // three samples, and the twelve sums stay in registers.
  constexpr int kTogether = 3;
  for (; kb + kTogether * kBlock <= k1; kb += kTogether * kBlock) {
    Pack sc[kTogether][kPacks], ss[kTogether][kPacks];
    for (int half = 0; half < kPacks; half += 2) {
      Pack c0[kTogether], c1[kTogether], s0[kTogether], s1[kTogether];
      for (int j = 0; j < kTogether; ++j) c0[j] = c1[j] = s0[j] = s1[j] = Pack{};
      const Pack* row = table;
      for (std::int64_t b = 0; b < kBlock; ++b, row += 2 * kPacks) {
        const Pack t0 = row[half], t1 = row[half + 1], t2 = row[kPacks + half], t3 = row[kPacks + half + 1];
#pragma GCC unroll 3
        for (int j = 0; j < kTogether; ++j) {
          const double v = item[kb + j * kBlock + b];
          c0[j] = c0[j] + v * t0;
          c1[j] = c1[j] + v * t1;
          s0[j] = s0[j] + v * t2;
          s1[j] = s1[j] + v * t3;
        }
      }
      for (int j = 0; j < kTogether; ++j) {
        sc[j][half] = c0[j];
        sc[j][half + 1] = c1[j];
        ss[j][half] = s0[j];
        ss[j][half + 1] = s1[j];
      }
    }
    for (int j = 0; j < kTogether; ++j) add(kb + j * kBlock, sc[j], ss[j]);
  }
  for (; kb < k1; kb += kBlock) {
    Pack sc[kPacks], ss[kPacks];
    for (int p = 0; p < kPacks; ++p) sc[p] = ss[p] = Pack{};
    const std::int64_t ke = std::min(kb + kBlock, k1);
    const Pack* row = table;
    for (std::int64_t k = kb; k < ke; ++k, row += 2 * kPacks) {
      const double v = item[k];
#pragma GCC unroll 4
      for (int p = 0; p < kPacks; ++p) {
        sc[p] = sc[p] + v * row[p];
        ss[p] = ss[p] + v * row[kPacks + p];
      }
    }
    add(kb, sc, ss);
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
  std::vector<Table> tables;
  tables.reserve(static_cast<std::size_t>(groups));
  for (std::int64_t g = 0; g < groups; ++g)
    tables.push_back(TermTable(steps.data() + g * kLanes, job.modulus, std::min(kBlock, job.n)));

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
    SegmentSums(job.item.data(), k0, k1, steps.data() + g * kLanes, job.modulus,
                tables[static_cast<std::size_t>(g)].terms.get(), out);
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
