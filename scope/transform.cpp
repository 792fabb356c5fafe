#include "scope/transform.h"

#include <fftw3.h>

#include <algorithm>
#include <climits>
#include <list>
#include <memory>
#include <mutex>
#include <utility>

namespace scope {
namespace {

struct FftwFree {
  void operator()(void* p) const { fftw_free(p); }
};
template <typename T>
using FftwBuffer = std::unique_ptr<T[], FftwFree>;

// FFTW's planner keeps process-wide tables and is not thread-safe, so one lock per
// process guards every planner call; executing a plan needs no lock.
std::mutex& PlannerLock() {
  static std::mutex lock;
  return lock;
}

// n reals in, n/2 + 1 complex bins out, in the same place.
std::size_t BufferBytes(int n) { return sizeof(fftw_complex) * (static_cast<std::size_t>(n) / 2 + 1); }

struct PlanDeleter {
  void operator()(fftw_plan_s* plan) const {
    const std::lock_guard guard(PlannerLock());
    fftw_destroy_plan(plan);
  }
};
using Plan = std::shared_ptr<fftw_plan_s>;

// A plan holds twiddle tables of its length's size, so only the lengths used last stay.
class PlanCache {
 public:
  Plan Get(int n) {
    {
      const std::lock_guard guard(mutex_);
      for (auto it = plans_.begin(); it != plans_.end(); ++it) {
        if (it->first != n) continue;
        plans_.splice(plans_.begin(), plans_, it);
        return it->second;
      }
    }
    Plan plan = Make(n);
    if (!plan) return plan;
    const std::lock_guard guard(mutex_);
    plans_.emplace_front(n, plan);
    if (plans_.size() > kKept) plans_.pop_back();
    return plan;
  }

 private:
  static constexpr std::size_t kKept = 8;

  // FFTW_ESTIMATE plans in microseconds without touching the array. The transform runs
  // in place (one buffer instead of two) on arrays from fftw_malloc, so every array given
  // at execution shares the planned alignment.
  static Plan Make(int n) {
    FftwBuffer<double> buffer(static_cast<double*>(fftw_malloc(BufferBytes(n))));
    if (!buffer) return {};
    fftw_plan plan = nullptr;
    {
      const std::lock_guard guard(PlannerLock());
      plan = fftw_plan_dft_r2c_1d(n, buffer.get(), reinterpret_cast<fftw_complex*>(buffer.get()), FFTW_ESTIMATE);
    }
    if (plan == nullptr) return {};
    return Plan(plan, PlanDeleter{});
  }

  std::mutex mutex_;
  std::list<std::pair<int, Plan>> plans_;
};

PlanCache& Plans() {
  static PlanCache cache;
  return cache;
}

}  // namespace

void RealTransform::Free::operator()(double* p) const { fftw_free(p); }

bool RealTransform::Run(std::span<const float> x) {
  if (x.empty() || x.size() > static_cast<std::size_t>(INT_MAX)) return false;
  const int n = static_cast<int>(x.size());
  const Plan plan = Plans().Get(n);
  if (!plan) return false;
  bins_.reset(static_cast<double*>(fftw_malloc(BufferBytes(n))));
  if (!bins_) return false;
  std::copy(x.begin(), x.end(), bins_.get());
  fftw_execute_dft_r2c(plan.get(), bins_.get(), reinterpret_cast<fftw_complex*>(bins_.get()));
  return true;
}

}  // namespace scope
