/*
 * Keeps an instrument's error queue and event register, and derives the status byte from them.
 * PushError feeds both; reading errors removes them from the queue but leaves the register's bits
 * set until TakeEsr or Clear. StatusByte only computes, so asking for it changes nothing.
 */
#include "sim/status.h"

namespace sim {

void StatusModel::PushError(int code, std::string_view message) {
  // The class bit is set before the capacity check, so an error that finds the queue full still
  // shows in the register. -222 sets kExecution; -350 sets kDevice.
  if (code <= -100 && code > -200) {
    esr_ |= esr::kCommand;
  } else if (code <= -200 && code > -300) {
    esr_ |= esr::kExecution;
  } else if (code <= -400 && code > -500) {
    esr_ |= esr::kQuery;
  } else {
    esr_ |= esr::kDevice;
  }
  if (errors_.size() >= kQueueCapacity) {
    // IEEE 488.2: the newest entry is replaced by the overflow notice.
    errors_.back() = {err::kQueueOverflow, "Queue overflow"};
    return;
  }
  errors_.push_back({code, std::string(message)});
}

std::string StatusModel::Format(const Entry& e) {
  return std::to_string(e.code) + ",\"" + e.message + "\"";
}

std::string StatusModel::TakeAll() {
  if (errors_.empty()) return "0,\"No error\"";
  std::string out;
  for (const Entry& e : errors_) {
    if (!out.empty()) out.push_back(',');
    out += Format(e);
  }
  errors_.clear();
  return out;
}

std::string StatusModel::TakeNext() {
  if (errors_.empty()) return "0,\"No error\"";
  std::string out = Format(errors_.front());
  errors_.pop_front();
  return out;
}

void StatusModel::Clear() {
  errors_.clear();
  esr_ = 0;
}

std::uint8_t StatusModel::TakeEsr() {
  const std::uint8_t v = esr_;
  esr_ = 0;
  return v;
}

std::uint8_t StatusModel::StatusByte(bool message_available) const {
  std::uint8_t v = 0;
  if (message_available) v |= stb::kMav;
  if (esr_ & ese_) v |= stb::kEsb;
  // With v and sre_ both 0x10 the result is 0x50.
  if (v & sre_ & ~stb::kMss) v |= stb::kMss;
  return v;
}

}  // namespace sim
