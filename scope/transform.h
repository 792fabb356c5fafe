#pragma once
// FFTW's real-to-complex transform for the spectrum. Plans are measured once per length
// and kept as FFTW wisdom in a file, so that later runs start from the measured plan.

#include <complex>
#include <cstddef>
#include <memory>
#include <span>
#include <string>

namespace scope {

/// Bins 0 … n/2 of X[b] = Σ_j x[j] e^{−2πi b j / n} (FFTW's forward sign) of n samples.
/// The buffer stays from run to run and is replaced only when the length changes.
class RealTransform {
 public:
  /// Transforms x (at least one sample). Thread-safe across objects. Returns false when
  /// FFTW cannot plan or allocate.
  bool Run(std::span<const float> x);
  /// X[b] for b ≤ n/2.
  std::complex<double> Bin(std::size_t b) const { return {bins_[2 * b], bins_[2 * b + 1]}; }
  /// The bins as re, im pairs.
  const double* Data() const { return bins_; }

 private:
  struct Free {
    void operator()(double* p) const;
  };
  std::unique_ptr<double[], Free> buffer_;  ///< the samples, then their bins in place
  double* bins_ = nullptr;
  std::size_t length_ = 0;
};

/// The wisdom file: $XDG_CACHE_HOME/quenda/fftw-wisdom, else ~/.cache/quenda/fftw-wisdom;
/// empty when neither gives an absolute directory.
std::string DefaultWisdomFile();

/// Where the process keeps its measured plans from now on (read once, at the next plan
/// made): a path, or empty for plans by estimate only, measuring nothing and keeping
/// nothing. Until called, DefaultWisdomFile(). A file that is missing, unreadable, not
/// wisdom or cannot be written is never an error: the plans are made all the same.
void SetWisdomFile(std::string path);

}  // namespace scope
