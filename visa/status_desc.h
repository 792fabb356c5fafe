#pragma once
// Texts for status codes, with an optional detail for the last failure of this thread
// (e.g. which alias or device a resource failed to map to).

#include <string>

#include "visa/visa.h"

namespace visa {

/// The standard meaning of a status, or "Unknown status" with the code in hex.
std::string StatusText(ViStatus status);

/// Remembers why the last operation of this thread failed with `status`.
void SetFailureDetail(ViStatus status, std::string detail);
/// Whether this thread has a detail noted (constinit and initial-exec, as t_mark:
/// read without a guard or a call).
[[gnu::tls_model("initial-exec")]] extern constinit thread_local bool t_failure_noted;
void ForgetNotedFailureDetail();
/// Every operation starts with this: a detail speaks of the call that noted it only.
/// Inline and nearly free when nothing was noted, as on every successful read.
inline void ForgetFailureDetail() {
  if (t_failure_noted) ForgetNotedFailureDetail();
}
/// The detail noted for `status` on this thread, empty when it was another status.
std::string FailureDetail(ViStatus status);

/// StatusText plus the detail, cut to fit VISA's 256-byte description buffer.
void DescribeStatus(ViStatus status, char desc[256]);

}  // namespace visa
