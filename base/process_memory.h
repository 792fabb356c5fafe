#pragma once
// Memory figures of this process, for tools and benchmarks that report them.

namespace base {

/// Peak resident memory in kB so far (the kernel's VmHWM), or -1 where it is not known.
long PeakRssKb();

}  // namespace base
