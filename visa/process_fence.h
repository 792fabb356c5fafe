#pragma once
// A memory barrier split between a frequent and a rare side. The frequent side orders
// its own store before its following load with a compiler barrier only; the rare side
// pays instead, with a full barrier run on every thread of the process (an expedited
// membarrier on Linux). So of a frequent "announce, then check" and a rare "revoke,
// fence, then look", one always sees the other. Where the system has no such barrier,
// HeavyFenceAvailable() is false and callers keep to their locked path.

#include <atomic>

namespace visa {

/// Whether HeavyFence works on this system; asked once, then remembered.
bool HeavyFenceAvailable();

/// A full memory barrier on every running thread of the process. Only when available.
void HeavyFence();

/// The frequent side's half: the compiler keeps the order, HeavyFence the processor.
inline void LightFence() { std::atomic_signal_fence(std::memory_order_seq_cst); }

}  // namespace visa
