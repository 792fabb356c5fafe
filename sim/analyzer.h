#pragma once
// A virtual VARO1/VARO4/VARO8 seen as a byte stream. It is passive: it acts on the bytes
// it is given and makes its replies when the reader polls it, so the in-process VISA
// backend (on a fake clock) is deterministic, and the pseudo-terminal and TCP servers
// drive it from their own loop on the system clock.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"

namespace sim {

enum class Model { VARO1 = 0, VARO4 = 1, VARO8 = 2 };

/// The harmonic currents the simulated load draws: the usual ones stay within the
/// class A limits of the harmonic current standard; the stronger ones exceed them at
/// orders 3 and 5 (about 2.5 A and 1.3 A at the 5 A fundamental of channels 1 to 3).
enum class Emission { WithinClassA, AboveClassA };
/// "within-class-a" or "above-class-a"; false for anything else.
bool ParseEmission(std::string_view text, Emission* out);

/// How the host reaches the analyzer; GPIB adds the status byte and device clear.
enum class Link { Serial, Gpib, Socket };

/// Faults a test can switch on; see Analyzer::SetFaults.
struct Faults {
  bool silent = false;               // accept commands, never answer
  bool wrong_opc = false;            // "*OPC?" answers "0" instead of "1"
  bool corrupt_header = false;       // packed blocks start with garbage instead of "#"
  bool bad_length_digits = false;    // packed blocks announce 0 length digits ("#0")
  bool short_block = false;          // packed blocks stop before their announced length
  int drop_after_replies = -1;       // >= 0: the link drops after that many replies
  base::Clock::Duration reply_delay{0};  // every reply becomes available only after this
};

struct Options {
  Model model = Model::VARO4;
  Link link = Link::Serial;
  std::string serial_number = "101234";
  std::string firmware = "2.10";
  /// Serial only: the analyzer answers only when the host's baud rate equals this.
  std::uint32_t baud = 115200;
  /// Scales the measuring cycle in continuous mode (0.01 = a hundred times faster).
  /// 0: no cycle delay; a new reading is ready as soon as the host has taken the
  /// previous one, so at most one reading waits.
  double time_scale = 1.0;
  /// When set, every received command line is appended here (quenda-sim --log).
  std::string log_path;
  /// DATE? and TIME? in the machine's local time zone instead of UTC.
  bool local_time = false;
  /// The options word of ":SYST:OPT?" (one bit per option, a VARO8's channel count in
  /// bits 24-27); unset: the model's usual options.
  std::optional<std::uint32_t> option_word;
  /// A transient search triggers this long after it was armed; nullopt: never.
  std::optional<base::Clock::Duration> transient_delay = std::chrono::seconds(1);
  /// Filtered signal kinds the scope records besides those the host sets: bits 1 (is),
  /// 2 (us) and 4 (ps) of the signal mask.
  int scope_extra_kinds = 0;
  Emission harmonics = Emission::WithinClassA;
  /// When set, the analyzer keeps a clock of its own that starts at this calendar
  /// instant and is stepped, not moved by real time: a measuring cycle per reading and
  /// kLineStep per command line. Its readings, dates and waveforms then depend only on
  /// what the host sent, so two runs of the same commands get the same replies.
  std::optional<base::Clock::WallTime> clock_start;
  static constexpr base::Clock::Duration kLineStep = std::chrono::milliseconds(10);
};

/// Local operation, remote, or remote with the front panel locked ("LEN").
enum class RemoteState { Local, Remote, Lockout };

/// Every member may be called from any thread while another one reads or writes.
class Analyzer {
 public:
  Analyzer(Options options, base::Clock& clock);
  ~Analyzer();
  Analyzer(const Analyzer&) = delete;
  Analyzer& operator=(const Analyzer&) = delete;

  /// Host to analyzer bytes; complete lines (LF) are executed at once.
  void Write(std::string_view bytes);
  /// Analyzer to host: every byte whose time has come by `now`, at most `max` of them.
  std::string Read(std::size_t max, base::Clock::TimePoint now);
  /// The same bytes as Read, appended to `out`.
  void ReadInto(std::string& out, std::size_t max, base::Clock::TimePoint now);
  /// When the next byte will become available; nullopt while none is pending or due.
  std::optional<base::Clock::TimePoint> NextOutputTime() const;
  /// Bytes ready now (for bytes-waiting queries).
  std::size_t Available(base::Clock::TimePoint now) const;

  /// Device clear: a serial break or a GPIB clear. Drops pending output, stops
  /// continuous mode, clears the input parser.
  void DeviceClear();
  /// GPIB status byte; bit 0x10 = message available.
  std::uint8_t StatusByte(base::Clock::TimePoint now) const;
  /// The host changed the line speed (serial only).
  void SetHostBaud(std::uint32_t baud);
  /// True once a scripted drop has happened; the transport then closes its link.
  bool Dropped() const;

  void SetFaults(const Faults& faults);
  /// Scripted front-panel key press, delivered in the next KEY? result (e.g. 84).
  void PressKey(int code);
  /// Scripted key press that comes with the continuous reading number `reading`
  /// (counted from 1 since this call), e.g. 84 after ten readings.
  void PressKeyAfter(int reading, int code);
  /// Scripted digital-input word, delivered in the next digital-input result.
  void SetDigitalInputs(std::uint32_t word);
  /// Scripted digital-input word from reading number `reading` on (counted from 1 since
  /// this call; continuous readings and step readings count), e.g. to open a gate mid-run.
  void SetDigitalInputsAfter(int reading, std::uint32_t word);
  /// Scripted faults that replace the current ones from reading number `reading` on
  /// (counted as for SetDigitalInputsAfter), so a run can meet a fault without a race.
  void ScheduleFault(int reading, const Faults& faults);
  /// How long a transient search takes to trigger from its arming ("START" in
  /// transient mode, "TCTL 1"); nullopt: it never does. Applies from the next arming.
  void SetTransientDelay(std::optional<base::Clock::Duration> delay);

  const Options& options() const;

  /// A new host connection after a drop or a disconnect: the scripted drop counts
  /// again from zero, unread replies and continuous mode end.
  void ResetLink();
  bool Continuous() const;
  RemoteState Remote() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sim
