#pragma once
// FFTW's real-to-complex transform for the spectrum, with plans made once per length.

#include <complex>
#include <cstddef>
#include <memory>
#include <span>

namespace scope {

/// Bins 0 … n/2 of X[b] = Σ_j x[j] e^{−2πi b j / n} (FFTW's forward sign) of n samples.
class RealTransform {
 public:
  /// Transforms x (at least one sample). Thread-safe across objects. Returns false when
  /// FFTW cannot plan or allocate.
  bool Run(std::span<const float> x);
  /// X[b] for b ≤ n/2.
  std::complex<double> Bin(std::size_t b) const { return {bins_.get()[2 * b], bins_.get()[2 * b + 1]}; }

 private:
  struct Free {
    void operator()(double* p) const;
  };
  std::unique_ptr<double[], Free> bins_;
};

}  // namespace scope
