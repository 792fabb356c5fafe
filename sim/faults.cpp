/*
 * Turns fault words into settings in a Faults and lets ReplyGate judge replies against them, with
 * a sent count and a drop flag that last until Reset.
 */
#include "sim/faults.h"

#include <charconv>
#include <chrono>

namespace sim {
namespace {

bool Number(std::string_view text, long& v) {
  auto res = std::from_chars(text.data(), text.data() + text.size(), v);
  // The pointer test refuses trailing text such as "5x"; from_chars accepts a minus sign, hence
  // the test of v.
  return !text.empty() && res.ec == std::errc() && res.ptr == text.data() + text.size() && v >= 0;
}

}  // namespace

int ParseFault(std::string_view text, Faults& faults) {
  long n = 0;
  if (text == "silent") {
    faults.silent = true;
  } else if (text == "wrong-opc") {
    faults.wrong_opc = true;
  } else if (text == "corrupt-header") {
    faults.corrupt_header = true;
  } else if (text == "bad-length-digits") {
    faults.bad_length_digits = true;
  } else if (text == "short-block") {
    faults.short_block = true;
  } else if (text.starts_with("drop-after=") && Number(text.substr(11), n) && n <= 1000000000) {
    faults.drop_after_replies = static_cast<int>(n);
  } else if (text.starts_with("delay-ms=") && Number(text.substr(9), n) && n <= 3600000) {
    faults.reply_delay = std::chrono::milliseconds(n);
  } else {
    // Nothing has been written to faults on this path.
    return -1;
  }
  return 0;
}

BlockDamage DamageOf(const Faults& faults) {
  return {faults.corrupt_header, faults.short_block, faults.bad_length_digits};
}

ReplyGate::Verdict ReplyGate::Next(const Faults& faults) {
  if (dropped_) return Verdict::Drop;
  // With a limit of 2, two replies are sent and the third drops the link; a negative limit turns
  // this off.
  if (faults.drop_after_replies >= 0 && sent_ >= faults.drop_after_replies) {
    dropped_ = true;
    return Verdict::Drop;
  }
  // Swallowed replies are not counted, so they do not bring the drop limit nearer.
  if (faults.silent) return Verdict::Swallow;
  ++sent_;
  return Verdict::Send;
}

}  // namespace sim
