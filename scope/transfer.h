#pragma once
// The long transfer of a retrieval: one packed reply of many samples, read piece by
// piece so that the wait notice shows progress and the time remaining, and the
// operator can cancel it.

#include <cstdint>

#include "shell/ui/ui.h"
#include "state/state.h"

namespace scope {

/// Bytes read between two updates of the notice.
inline constexpr std::uint32_t kTransferPiece = 64 * 1024;

struct TransferResult {
  int status = 0;           ///< 0, or the negative status of the failed read
  std::int64_t bytes = 0;   ///< data bytes stored
  bool cancelled = false;   ///< the operator stopped it; the rest was dropped
};

/// Reads the data of the reply's blocks into `out` (room for `capacity` bytes), with the
/// progress dialog up. On a cancel the rest of the reply is dropped by a device clear.
TransferResult ReadSamples(ui::Ui& ui, state::State& s, std::uint8_t* out, std::int64_t capacity);

/// "47 % received, about 3 s left" from what has come in the time so far.
std::string ProgressText(std::int64_t done, std::int64_t total, double seconds);

}  // namespace scope
