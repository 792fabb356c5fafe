// The measurement-function table of the single- and multi-value queries.

#include "driver/ortellVAROX.h"

namespace driver {
namespace {

// The position is the function number given to FunctionQuery: 0 is "UAC?", 3 is "UTRMS?". Keep the
// order; a missing string would still compile and leave a null entry at the end.
constexpr std::array<const char*, kFunctionCount> kFunctionQueries = {
    "UAC?",  "UCF?",  "UDC?", "UTRMS?", "UFF?",  "UMAX?", "UMIN?", "UPP?",  "UREC?", "IAC?",  "ICF?",
    "IDC?",  "ITRMS?", "IFF?", "IMAX?",  "IMIN?", "IPP?",  "IREC?", "EP?",   "ES?",   "EI?",   "EQ?",
    "FLDC?", "FLDX?", "FLLT?", "FLMO?",  "FLST?", "FLTR?", "FSTR?", "FREQ?", "P?",    "PM?",   "SM?",
    "QM?",   "S?",    "PF?",  "PHI?",   "Q?",    "HUHD?", "HIHD?", "CYCL?", "DIST?"};

}  // namespace

void ortellVAROX::ortellVAROX_setup_arrays() { queries_ = kFunctionQueries; }

const char* ortellVAROX::FunctionQuery(int function) const {
  // Rejects negatives before the cast would make them huge indexes.
  if (function < 0 || function >= kFunctionCount) return nullptr;
  return queries_[static_cast<std::size_t>(function)];
}

}  // namespace driver
