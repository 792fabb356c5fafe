#pragma once
// Language and IEEE 488.2 status state: event status (ESR/ESE), service request
// enable (SRE), the status byte and the error queue.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace sim {

enum class Language { Scpi, Short };

/// Error numbers as the SCPI error classes define them.
namespace err {
inline constexpr int kCommand = -100;
inline constexpr int kSyntax = -102;
inline constexpr int kDataType = -104;
inline constexpr int kParameterNotAllowed = -108;
inline constexpr int kMissingParameter = -109;
inline constexpr int kHeaderSuffix = -114;
inline constexpr int kUndefinedHeader = -113;
inline constexpr int kExecution = -200;
inline constexpr int kDataOutOfRange = -222;
inline constexpr int kIllegalValue = -224;
inline constexpr int kQueueOverflow = -350;
inline constexpr int kInputOverrun = -363;
}  // namespace err

/// Event status register bits.
namespace esr {
inline constexpr std::uint8_t kOpc = 0x01;
inline constexpr std::uint8_t kQuery = 0x04;
inline constexpr std::uint8_t kDevice = 0x08;
inline constexpr std::uint8_t kExecution = 0x10;
inline constexpr std::uint8_t kCommand = 0x20;
inline constexpr std::uint8_t kPowerOn = 0x80;
}  // namespace esr

/// Status byte bits.
namespace stb {
inline constexpr std::uint8_t kMav = 0x10;
inline constexpr std::uint8_t kEsb = 0x20;
inline constexpr std::uint8_t kMss = 0x40;
}  // namespace stb

class StatusModel {
 public:
  static constexpr std::size_t kQueueCapacity = 16;

  StatusModel() : esr_(esr::kPowerOn) {}

  /// Queues an error and sets the event bit of its class.
  void PushError(int code, std::string_view message);
  /// ":SYST:ERR:ALL?" / "ERRALL?": every queued error, oldest first, then empty.
  std::string TakeAll();
  /// ":SYST:ERR?" / "ERR?": the oldest error.
  std::string TakeNext();
  std::size_t ErrorCount() const { return errors_.size(); }

  /// "*CLS": event status and error queue cleared.
  void Clear();
  void SetOperationComplete() { esr_ |= esr::kOpc; }
  /// "*ESR?" reads and clears.
  std::uint8_t TakeEsr();
  std::uint8_t esr() const { return esr_; }

  void set_ese(std::uint8_t v) { ese_ = v; }
  void set_sre(std::uint8_t v) { sre_ = v; }
  std::uint8_t ese() const { return ese_; }
  std::uint8_t sre() const { return sre_; }

  /// The status byte for the given message-available state.
  std::uint8_t StatusByte(bool message_available) const;

 private:
  struct Entry {
    int code;
    std::string message;
  };
  static std::string Format(const Entry& e);

  std::deque<Entry> errors_;
  std::uint8_t esr_ = 0;
  std::uint8_t ese_ = 0;
  std::uint8_t sre_ = 0;
};

}  // namespace sim
