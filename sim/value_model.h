#pragma once
// The measured values of a virtual analyzer: a three-phase supply (230 V, 50 Hz)
// feeding a load with harmonics, seen per display channel, and the table of value
// queries that read it.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/analyzer.h"
#include "sim/reply_format.h"

namespace sim {

/// What differs between the models.
struct ModelTraits {
  const char* name;      // "VARO4"
  int measuring;         // measuring channels
  int display;           // display channels (measured, calculated and sum channels)
  int analog_inputs;
  int digital_inputs;
  int groups;            // channel groups (A, B, ...) of the wirings
  double scope_base_rate;  // Hz, the scope's undivided sampling rate
  int scope_memory;        // samples of the scope memory, shared by all sampled signals
};
const ModelTraits& TraitsOf(Model model);

inline constexpr int kMaxOrder = 99;

/// One harmonic: rms amplitude and phase (radians) at the fundamental's zero crossing.
struct Harmonic {
  double rms = 0.0;
  double phase = 0.0;
};
using Spectrum = std::array<Harmonic, kMaxOrder + 1>;

/// Voltage and current of one measuring channel, orders 0 (DC) to kMaxOrder.
struct ChannelSignal {
  Spectrum u{};
  Spectrum i{};
};

/// The signals of measuring channel `channel` (from 1) at `seconds` since power-on.
ChannelSignal MeasuredSignal(int channel, double seconds,
                             Emission harmonics = Emission::WithinClassA);
/// The supply frequency in Hz at `seconds` since power-on; every channel sees it.
double SignalFrequency(double seconds);
/// The measuring channels whose signals make up a display channel: a measured channel
/// is itself; the calculated and sum channels after them stand for the first
/// three-phase system.
std::vector<int> MemberChannels(Model model, int display);

/// How a value query addresses its result.
enum class ValueAddress {
  Display,  // one of the display channels
  Analog,   // an analog input
  Digital,  // a digital input
  None,     // no channel ("VAR?")
};

/// How many words one query returns.
enum class ValueShape {
  Single,    // one word
  Harmonic,  // one word per order of "(a:b)"
  Array32,   // 32 half-wave sub-values, "(0:31)" or a part of it
  Variable,  // one word per index of "(i:j)"
};

struct ValueDef {
  const char* mnemonic;  // the query without channel digits and "?", e.g. "UTRMS"
  ValueAddress address;
  ValueShape shape;
  WordKind kind;  // Real or Integer
  int quantity;   // index into the model's quantity functions
};

/// One period of a channel's voltage or current: its extremes and its rectified mean.
struct Waveform {
  double max = 0.0;
  double min = 0.0;
  double rectified = 0.0;
};

struct PhaseShape;

/// What the readings of one instant derive from each measuring channel's signals, made
/// once for all the value queries of a line instead of once per query. Kept from one
/// instant to the next, an entry is remade in place.
class SignalCache {
 public:
  class Entry {
   public:
    /// Makes the entry that of measuring channel `channel` at `seconds`.
    void Make(int channel, double seconds, Emission harmonics);
    double seconds() const { return seconds_; }

    const ChannelSignal& signal() const { return signal_; }
    double urms() const { return urms_; }  // with DC
    double irms() const { return irms_; }
    double Rms(bool current, bool with_dc) const;
    /// Total harmonic distortion in per cent.
    double Thd(bool current) const;
    /// Active and reactive power of order `k`, or of all orders with k < 0.
    void Powers(int k, double& p, double& q) const;
    /// All orders; made when first asked for.
    double P();
    double Q();
    /// One period of the voltage or the current; made when first asked for.
    const Waveform& Wave(bool current);

   private:
    void MakePowers();

    const PhaseShape* shape_ = nullptr;
    double seconds_ = -1.0;
    double u_scale_ = 0.0, i_scale_ = 0.0;  // of the fundamentals
    ChannelSignal signal_{};
    double urms_ = 0.0, irms_ = 0.0;
    std::optional<std::pair<double, double>> pq_;
    std::optional<Waveform> u_wave_, i_wave_;
  };
  /// Channel `channel`'s entry at `seconds`; an analyzer's load keeps its emission.
  Entry& At(int channel, double seconds, Emission harmonics);

 private:
  std::vector<std::unique_ptr<Entry>> entries_;  // by channel, made when first asked for
};

/// The state outside the signals that some values report.
struct ValueInputs {
  double seconds = 0.0;              // since power-on; drives the slow drift of the load
  double integration_seconds = 0.0;  // energy integration time
  double cycles = 0.0;               // measuring cycles completed
  std::uint32_t digital_word = 0;
  /// User variables the formula sets, from index 1; unset ones are calculated.
  std::span<const std::optional<double>> variables;
  /// Shared by the queries of one line; none: each query derives its own.
  SignalCache* cache = nullptr;
};

struct Range {
  int from = 0;
  int to = 0;
};

class ValueModel {
 public:
  explicit ValueModel(Model model, Emission harmonics = Emission::WithinClassA);

  /// The table entry of a mnemonic, or nullptr.
  static const ValueDef* Find(std::string_view mnemonic);

  /// Fills `out` with the words of one query; a negative SCPI error number when the
  /// channel or range does not exist.
  int Evaluate(const ValueDef& def, int channel, const std::optional<Range>& range,
               const ValueInputs& in, std::vector<Word>& out) const;

 private:
  Model model_;
  Emission harmonics_;
};

}  // namespace sim
