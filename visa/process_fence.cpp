/*
 * Wraps Linux's private expedited membarrier, which a process must register for before use;
 * elsewhere registration just reports failure.
 */
#include "visa/process_fence.h"

#if defined(__linux__)
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace visa {
namespace {

#if defined(__linux__)
long Membarrier(int cmd) { return ::syscall(__NR_membarrier, cmd, 0, 0); }

bool Register() {
  const long supported = Membarrier(MEMBARRIER_CMD_QUERY);
  if (supported < 0 || !(supported & MEMBARRIER_CMD_PRIVATE_EXPEDITED)) return false;
  return Membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0;
}
#else
bool Register() { return false; }
#endif

}  // namespace

bool HeavyFenceAvailable() {
  static const bool available = Register();
  return available;
}

void HeavyFence() {
#if defined(__linux__)
  // The kernel refuses this without the registration, so HeavyFenceAvailable() must have returned
  // true first.
  Membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED);
#endif
}

}  // namespace visa
