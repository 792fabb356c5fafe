#include "scope/transform.h"

#include <fcntl.h>
#include <fftw3.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

namespace scope {
namespace {

struct FftwFree {
  void operator()(void* p) const { fftw_free(p); }
};
template <typename T>
using FftwBuffer = std::unique_ptr<T[], FftwFree>;

// FFTW's planner keeps process-wide tables (wisdom among them) and is not thread-safe,
// so one lock per process guards every planner call; executing a plan needs no lock.
std::mutex& PlannerLock() {
  static std::mutex lock;
  return lock;
}

// n reals in, n/2 + 1 complex bins out, in the same place: half the memory of two
// arrays, which at millions of samples decides whether the transform stays in the cache
// (2^22 samples ran twice as fast in place here).
std::size_t BufferBytes(std::size_t n) { return sizeof(fftw_complex) * (n / 2 + 1); }

// Measuring tries the candidate algorithms on the array; an odd length of millions of
// samples could otherwise keep the first spectrum waiting for minutes.
constexpr double kMeasureSeconds = 10.0;

// Below this length a transform takes a fraction of a millisecond even by an estimated
// plan, while measuring takes about a second.
constexpr int kMeasuredFrom = 1 << 15;

// The wisdom file and whether it has been read into FFTW's tables. Guarded by PlannerLock.
struct Wisdom {
  bool chosen = false;
  std::string path;
  bool read = false;
};
Wisdom& ProcessWisdom() {
  static Wisdom wisdom;
  return wisdom;
}

// Writes the wisdom beside the file and renames it into place, so a reader sees either
// the old file or the whole new one; another process writing at once only means that
// the lengths it measured are measured again some day.
void WriteWisdom(const std::string& path) {
  char* text = fftw_export_wisdom_to_string();
  if (text == nullptr) return;
  const std::unique_ptr<char, FftwFree> owned(text);
  const std::filesystem::path target(path);
  std::error_code ec;
  std::filesystem::create_directories(target.parent_path(), ec);
  std::string scratch = path + ".XXXXXX";
  const int fd = mkstemp(scratch.data());
  if (fd < 0) return;
  const std::string_view bytes(text);
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t w = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (w < 0) break;
    written += static_cast<std::size_t>(w);
  }
  const bool ok = written == bytes.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || std::rename(scratch.c_str(), path.c_str()) != 0) ::unlink(scratch.c_str());
}

// Called with PlannerLock held. Measures the plan when the wisdom does not hold one for
// this length yet and keeps it; plans by estimate when there is no wisdom file.
fftw_plan MakePlan(int n, double* buffer) {
  auto* bins = reinterpret_cast<fftw_complex*>(buffer);
  Wisdom& wisdom = ProcessWisdom();
  if (!wisdom.chosen) {
    wisdom.path = DefaultWisdomFile();
    wisdom.chosen = true;
  }
  // FFTW_ESTIMATE plans in microseconds without touching the array. The arrays come from
  // fftw_malloc, so every array given at execution shares the planned alignment.
  if (wisdom.path.empty() || n < kMeasuredFrom) return fftw_plan_dft_r2c_1d(n, buffer, bins, FFTW_ESTIMATE);
  if (!wisdom.read) {
    // A missing or damaged file leaves the tables as they were.
    fftw_import_wisdom_from_filename(wisdom.path.c_str());
    wisdom.read = true;
  }
  if (fftw_plan kept = fftw_plan_dft_r2c_1d(n, buffer, bins, FFTW_MEASURE | FFTW_WISDOM_ONLY)) return kept;
  fftw_set_timelimit(kMeasureSeconds);
  fftw_plan measured = fftw_plan_dft_r2c_1d(n, buffer, bins, FFTW_MEASURE);
  if (measured != nullptr) WriteWisdom(wisdom.path);
  return measured;
}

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

  void Clear() {
    const std::lock_guard guard(mutex_);
    plans_.clear();
  }

 private:
  static constexpr std::size_t kKept = 8;

  static Plan Make(int n) {
    // Measuring writes to the array, so it is a scratch one, never the caller's.
    FftwBuffer<double> buffer(static_cast<double*>(fftw_malloc(BufferBytes(static_cast<std::size_t>(n)))));
    if (!buffer) return {};
    fftw_plan plan = nullptr;
    {
      const std::lock_guard guard(PlannerLock());
      plan = MakePlan(n, buffer.get());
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

std::string DefaultWisdomFile() {
  // Relative directories in these variables are to be ignored.
  const auto absolute = [](const char* dir) { return dir != nullptr && dir[0] == '/'; };
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (absolute(cache)) return std::string(cache) + "/quenda/fftw-wisdom";
  const char* home = std::getenv("HOME");
  if (absolute(home)) return std::string(home) + "/.cache/quenda/fftw-wisdom";
  return {};
}

void SetWisdomFile(std::string path) {
  {
    const std::lock_guard guard(PlannerLock());
    Wisdom& wisdom = ProcessWisdom();
    wisdom.path = std::move(path);
    wisdom.chosen = true;
    wisdom.read = false;
    // What the old file taught is forgotten, so the new one is read and written afresh.
    fftw_forget_wisdom();
  }
  Plans().Clear();
}

void RealTransform::Free::operator()(double* p) const { fftw_free(p); }

bool RealTransform::Run(std::span<const float> x) {
  if (x.empty() || x.size() > static_cast<std::size_t>(INT_MAX)) return false;
  const int n = static_cast<int>(x.size());
  const Plan plan = Plans().Get(n);
  if (!plan) return false;
  if (!buffer_ || length_ != x.size()) {
    buffer_.reset(static_cast<double*>(fftw_malloc(BufferBytes(x.size()))));
    length_ = buffer_ ? x.size() : 0;
    if (!buffer_) return false;
    bins_ = buffer_.get();
  }
  std::copy(x.begin(), x.end(), bins_);
  fftw_execute_dft_r2c(plan.get(), bins_, reinterpret_cast<fftw_complex*>(bins_));
  return true;
}

}  // namespace scope
