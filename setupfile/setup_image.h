#pragma once
// The configuration file's bytes: the current format (".qcf") written and read, the
// older one (".kcf") read. Neither direction touches the program: the writer takes a
// SetupRecords value, the reader fills one and says whether the file was sound.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "setupfile/setup.h"

namespace setupfile {

enum class Format { kCurrent, kOlder };

// Limits of the counted texts and counts a file may hold.
inline constexpr std::size_t kLabelMax = state::kItemTextMax;  // a signal-list item, mark included
inline constexpr std::size_t kOValMax = state::kOValSize - 1;
inline constexpr std::size_t kCommandTextMax = state::kValueListMax;
inline constexpr std::size_t kFormulaMax = 65535;
inline constexpr std::size_t kDescriptionLineMax = 1024;  // terminator included
inline constexpr int kDescriptionLinesMax = 64;
inline constexpr int kOptionMarksMax = 64;

/// The block after the condition records: the VARO8's second pair, then the clamp
/// choices (which files of earlier versions end before).
inline constexpr std::size_t kSecondPairSize = 276;
inline constexpr std::size_t kClampChoicesSize = 32;

/// Files of the versions strictly between these carry the long normal-mode and
/// order-99 records; all others the short ones.
bool LongRecords(float version);

/// The logging interval in whole hundredths of a second, rounded down, except that a
/// value already at hundredths (as a 32-bit real holds it) stays; below 0.05 s it is 0.
float CleanInterval(float seconds);

/// The current format's bytes of `setup`, with the record sizes its version gives.
std::vector<std::uint8_t> SetupImage(const SetupRecords& setup);

struct ReadOutcome {
  enum class End {
    kComplete,  // every block there was to read
    kEarly,     // an older program's file, ending before the analyzer description
    kRefused,   // not a sound file: `problem` says why
  };
  End end = End::kComplete;
  std::string problem;
  bool analyzer_mismatch = false;
  bool sensor_mismatch = false;
  bool option_mismatch = false;
  int condV8_read = state::kMaxChannels;  // complete condition records (current format)
};

/// Reads `bytes` into `setup`, which holds the program's records beforehand: what the
/// file does not carry keeps its value. The current format's analyzer description is
/// compared with `current` (a file without one, by its model with `setup`'s). A refused
/// file may leave `setup` half written.
ReadOutcome ReadSetup(std::span<const std::uint8_t> bytes, Format format,
                      const Description& current, SetupRecords* setup);

}  // namespace setupfile
