#pragma once
// The VEDRA's end of the cable to its analyzer. The box learns everything it writes
// about the analyzer by asking it, with the same commands a host on the wire sends, so
// a discovery over the drive and one over the wire describe the same instrument.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "sim/analyzer.h"

namespace sim {

/// The analyzer's calendar as the logger stamps its files with it.
struct VedraStamp {
  std::uint32_t date = 0;  // packed date word
  std::uint32_t time = 0;  // packed time word
  std::string text;        // "DD-MM-YYYY hh:mm:ss"; empty when the analyzer gave none

  bool operator==(const VedraStamp&) const = default;
};

class VedraLink {
 public:
  VedraLink(Analyzer& analyzer, base::Clock& clock) : analyzer_(analyzer), clock_(clock) {}

  /// Sends one command line (given without its line feed) and returns the reply exactly
  /// as the analyzer sent it, line feed included; empty when it answers nothing.
  std::string Query(std::string_view line);
  /// The same, as one text: a packed reply's block header and the final line feed
  /// taken off (a completion handshake reads "1" either way).
  std::string QueryText(std::string_view line);
  /// Runs one line of a settings script; false when the analyzer did not complete it or
  /// reported an error for it.
  bool Configure(std::string_view line);
  /// The analyzer's date and time ("DATE?;TIME?"); zero words when it does not answer.
  VedraStamp Now();

 private:
  Analyzer& analyzer_;
  base::Clock& clock_;
};

}  // namespace sim
