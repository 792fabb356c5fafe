#pragma once
// The value lists the simulator benchmarks ask for after the acquisition prefix.

namespace bench_sim {

inline constexpr const char* kAcquisitionPrefix = "ACTN;DATE?;TIME?;CYCR?;KEY?;";

// The first eight values of the normal catalogue (as the end-to-end run bench asks), a
// three-phase set, and harmonics.
inline constexpr const char* kLists[] = {
    "UTRMS1?;UAC1?;UDC1?;UPP1?;UREC1?;UCF1?;UFF1?;UMAX1?",
    "UTRMS1?;UTRMS2?;UTRMS3?;ITRMS1?;ITRMS2?;ITRMS3?;P1?;P2?;P3?;Q4?;S4?;PF4?;FREQ1?;"
    "EP1?;INTR1?;DIST1?",
    "UTRMS1?;HUAM1? (1:40);HIAM1? (1:40);HIPH1? (1:40)",
};

}  // namespace bench_sim
