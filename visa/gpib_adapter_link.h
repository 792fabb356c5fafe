#pragma once
// One '++' GPIB adapter, shared by every session on its bus: the port or socket to it,
// the settings it was last given (so a setting goes out only when it changes, and
// "++addr" only before traffic to another address), and the read it is running.
//
// The adapter runs in controller mode with read-after-write off ("++auto 0"): each
// session read asks for the instrument's reply with "++read", so commands without a
// reply never make the instrument talk (which would cost a read time-out each and can
// raise a query error in it). It appends nothing to written data ("++eos 3": a VISA
// write sends exactly the caller's bytes) and asserts EOI with the last byte as
// VI_ATTR_SEND_END_EN says. It never adds an end-of-transmission character: binary
// replies may hold any byte, so such a mark could not be told from data. The host
// therefore does not learn where EOI fell; a read ends at the termination character
// ("++read <char>"), at its count, or at its time-out.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/clock.h"
#include "visa/backend.h"
#include "visa/gpib_adapter_target.h"

namespace visa {

struct GpibAddress {
  std::uint16_t primary = 0;
  std::optional<std::uint16_t> secondary;
};

class AdapterLink {
 public:
  /// The link to `target`, shared with the sessions already on it; opened, checked
  /// with "++ver" and set up when there is none or the one there was lost.
  static std::shared_ptr<AdapterLink> Acquire(const AdapterTarget& target, base::Clock& clock, TimePoint deadline,
                                              ViStatus* status, std::string* why);

  AdapterLink(std::unique_ptr<Backend> io, std::string where, base::Clock& clock)
      : io_(std::move(io)), where_(std::move(where)), clock_(clock) {}

  /// Data for the instrument at `to`, EOI with the last byte when `end`.
  ViStatus Write(const GpibAddress& to, const std::uint8_t* data, std::size_t n, bool end, TimePoint deadline,
                 std::size_t* written);
  /// Reply bytes of the instrument at `from`, as Backend::Fill.
  Chunk Read(const GpibAddress& from, bool termchar_en, std::uint8_t termchar, std::uint8_t* buf, std::size_t max,
             TimePoint deadline);
  /// At most one poll per kPollGap of the clock: callers waiting for a message poll
  /// without pause, and each poll is a full exchange on the adapter's line.
  ViStatus SerialPoll(const GpibAddress& of, ViUInt16* stb, TimePoint deadline);
  static constexpr std::chrono::milliseconds kPollGap{10};
  ViStatus DeviceClear(const GpibAddress& of, TimePoint deadline);
  /// Whether an instrument answers a serial poll at `primary`: how a board behind the
  /// adapter is searched, as a GPIB board's listeners are.
  bool Answers(std::uint16_t primary);
  /// Drops what the adapter sent and nobody read, and ends the read it was running.
  ViStatus DiscardInput();

  bool lost() const { return lost_.load(); }

 private:
  ViStatus SetUp(TimePoint deadline, std::string* why);
  ViStatus SendLine(const std::string& line, TimePoint deadline);
  ViStatus ReadLine(std::string* line, TimePoint deadline);
  ViStatus Address(const GpibAddress& to, TimePoint deadline);
  ViStatus Setting(const char* command, int value, int* current, TimePoint deadline);
  void EndRead();
  /// Notes a lost link and says so for viStatusDesc.
  ViStatus Checked(ViStatus st);

  std::mutex mutex_;  // one exchange with the adapter at a time, whichever session
  std::unique_ptr<Backend> io_;
  std::string where_;
  base::Clock& clock_;
  std::string version_;
  std::atomic<bool> lost_{false};

  // What the adapter was last told; empty or -1 until then.
  std::string address_;
  int eoi_ = -1;
  int read_tmo_ms_ = -1;
  std::optional<TimePoint> last_poll_;

  // The "++read" the adapter may still be running.
  struct PendingRead {
    bool active = false;
    std::string address;
    std::string command;
    TimePoint last{};  // when it was sent, or its latest byte came
    int tmo_ms = 0;
  } read_;
};

}  // namespace visa
