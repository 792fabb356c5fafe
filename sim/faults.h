#pragma once
// Scripted faults: parsing their command-line form and deciding, reply by reply,
// whether a reply goes out, is swallowed or ends the link.

#include <string_view>

#include "sim/analyzer.h"
#include "sim/reply_format.h"

namespace sim {

/// Adds one fault given as "silent", "wrong-opc", "corrupt-header", "bad-length-digits",
/// "short-block",
/// "drop-after=N" or "delay-ms=N" to `faults`; -1 for anything else.
int ParseFault(std::string_view text, Faults& faults);

BlockDamage DamageOf(const Faults& faults);

class ReplyGate {
 public:
  enum class Verdict { Send, Swallow, Drop };

  /// Called once per reply about to be queued.
  Verdict Next(const Faults& faults);
  bool dropped() const { return dropped_; }
  /// A new connection: the count starts again.
  void Reset() {
    sent_ = 0;
    dropped_ = false;
  }

 private:
  int sent_ = 0;
  bool dropped_ = false;
};

}  // namespace sim
