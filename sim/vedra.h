#pragma once
// A virtual VEDRA: the data-logger box that a PC sees as a disk drive. The box and the
// program meet only through files in the drive directory. At power-on the box writes
// "syslog" and "varo.par" for its analyzer; then, looking at the drive now and then, it
// runs the project that "logconf.cfg" names once its ".tml" is transferred, and answers
// a stop request (the status word set to 0) with a ".stp" file.
//
// Files of a recording R = P_n of project P (words 32-bit little-endian):
//   Pcounter.bin  n
//   R.hdr         status, then the project file after its status word
//   R_0.pqr       start date, start time (packed words)
//   R.act         date and time of the last activity, moved on while R runs
// Status words: 1 while running; 3 once a stop has been carried out. P.tml and R.hdr
// change together.

#include <filesystem>
#include <memory>
#include <optional>

#include "base/clock.h"
#include "sim/analyzer.h"

namespace sim {

struct VedraOptions {
  /// The analyzer behind the box.
  Options analyzer;
  /// A box whose "varo.par" ends after the channel blocks.
  bool old_firmware = false;
  /// From a stop request to its acknowledgement (the recording runs until then);
  /// nothing: the box never carries a stop out, as one that hangs would.
  std::optional<base::Clock::Duration> stop_ack_delay = base::Clock::Duration{0};
};

/// Used from one thread: the one that calls Start and then Tick.
class Vedra {
 public:
  /// How often quenda-sim lets the box look at its drive.
  static constexpr base::Clock::Duration kPollPeriod = std::chrono::milliseconds(200);

  Vedra(std::filesystem::path dir, VedraOptions options, base::Clock& clock);
  ~Vedra();
  Vedra(const Vedra&) = delete;
  Vedra& operator=(const Vedra&) = delete;

  /// Power-on: appends to "syslog" and writes "varo.par". Returns 0, or a negative
  /// errno when the directory cannot be served; the box then stays off.
  int Start();
  /// One look at the drive: starts a transferred project, notices and carries out a
  /// stop request, moves the activity time on. Files it cannot use are left alone.
  void Tick();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sim
