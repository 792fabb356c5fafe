#pragma once
// Spectrum lines of one plot item: RMS amplitudes and phases in degrees, each line the
// direct sum over the analysed window of x[k] × (cos θk, sin θk) / N with
// θk = 2π × i × q × k / (1000 × N), k counted from the item's first sample. The sums are
// computed fast (FFTW when the lines fall on the window's bins, blocked sums over a
// table of the lines' terms otherwise) and equal the direct sum to rounding.

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace scope {

/// Status codes; negative means no spectrum was computed.
inline constexpr int kSpectrumOk = 0;
/// The operator (or the caller's flag) stopped the computation.
inline constexpr int kSpectrumCancelled = -1;
/// The periods analysis needs a positive signal frequency.
inline constexpr int kSpectrumNoSignalFrequency = -2;
/// The window from the first rising zero crossing would run past the item's samples.
inline constexpr int kSpectrumWindowPastData = -3;
/// Sampling rate or line spacing not positive and finite, or a negative window length.
inline constexpr int kSpectrumBadArgument = -4;
/// The transform library could not make a plan or get memory.
inline constexpr int kSpectrumTransformFailed = -5;

enum class SpectrumMethod {
  Auto,        ///< the cheaper of the two for the lines asked for
  Transform,   ///< FFTW whenever the lines fall on bins, else the blocked sums
  Recurrence,  ///< the blocked sums always (named for the per-line recurrence they replaced)
};

/// Called on the calling thread with the lines done so far and the lines that will be
/// computed in all (never 0 when called). Returning false stops the computation.
using SpectrumProgress = std::function<bool(std::int64_t done, std::int64_t expected)>;

struct SpectrumRequest {
  double fs = 0;                  ///< sampling rate (`scope_rate`), Hz
  bool zero_cross = false;        ///< Z: window from the first rising zero crossing
  std::int64_t window_length = 0; ///< W, used when zero_cross
  double fmin = 0;                ///< Hz, bounds the lines when zero_cross
  double fmax = 0;
  double df = 0;                  ///< line spacing, Hz
  SpectrumMethod method = SpectrumMethod::Auto;
  int threads = 0;                ///< 0: as many as the machine runs at once
  SpectrumProgress progress;
  const std::atomic<bool>* cancel = nullptr;  ///< set from any thread to stop
};

struct Spectrum {
  std::int64_t start = 0;       ///< a: the window's first sample in the item
  std::int64_t n = 0;           ///< N: samples analysed
  std::int64_t step = 0;        ///< q: line step in thousandths of fs / N
  std::int64_t first_line = 0;  ///< line index i of amplitude[0]
  std::vector<double> amplitude;  ///< RMS, in the item's unit
  std::vector<double> phase;      ///< degrees, referred to the item's first sample
};

/// Computes the spectrum lines of one item's samples. Returns kSpectrumOk or a negative
/// status; `out` is emptied on failure. Reads nothing outside `samples`.
int ComputeSpectrum(std::span<const float> samples, const SpectrumRequest& request, Spectrum* out);

/// The view's form: `count` holds the item's N0 samples on entry and the number N of
/// samples analysed on return; `result` (room for N0 floats) receives the L amplitudes
/// followed by the L phases. Returns L, or a negative status (then nothing is changed).
int do_fft(const float* samples, float* result, int* count, double fs, int zeroCross,
           int windowLength, double fmin, double fmax, double df,
           const SpectrumProgress& progress = {});

// ---- The rules the computation and the view share ----

/// a: the first i in 0 … N0 − 2 with x[i] < 0 < x[i + 1] when zero_cross, else 0
/// (also 0 when there is no such crossing).
std::int64_t WindowStart(std::span<const float> samples, bool zero_cross);

/// q for line spacing df over a window of n samples at fs: the intended thousandths of
/// fs / n. A ratio within rounding of a whole number is that number, so natural spacing
/// (df = fs / n) gives exactly 1000. Returns -1 when df, fs or n is unusable.
std::int64_t StepFactor(double df, double fs, std::int64_t n);

/// The line indices computed for a window of n samples: all of 0 … n/2 − 1 without
/// zero crossing, else those with fmin − df < i × df < fmax − df.
struct LineRange {
  std::int64_t first = 0;
  std::int64_t count = 0;
};
LineRange SelectLines(bool zero_cross, std::int64_t n, double fmin, double fmax, double df);

/// Frequency in Hz of each line of SelectLines (i × fs / n without zero crossing, else
/// i × df), as the graphs and the table show them.
std::vector<double> LineFrequencies(bool zero_cross, double fs, std::int64_t n, double fmin,
                                    double fmax, double df);

/// Window length, periods and line spacing of the view, before the computation.
struct AnalysisWindow {
  int status = kSpectrumOk;       ///< or kSpectrumNoSignalFrequency
  std::int64_t window_length = 0; ///< W
  int periods = 0;                ///< P, after the adjustment
  bool periods_adjusted = false;  ///< W exceeded the data: the operator is warned
  double df = 0;                  ///< line spacing, Hz (0 for an empty window)
};
/// W = N0 without zero crossing (natural spacing then always); else W spans `periods`
/// periods of f, and when that exceeds the n0 samples P becomes trunc(f × N0 / fs − 1)
/// (never below 0). df = fs / W at natural spacing, else f.
AnalysisWindow ChooseWindow(bool zero_cross, bool natural_spacing, double fs, double f,
                            int periods, std::int64_t n0);

/// Percent shown by the progress indicator, 0 … 100 (100 when nothing is expected).
int ProgressPercent(std::int64_t done, std::int64_t expected);

}  // namespace scope
