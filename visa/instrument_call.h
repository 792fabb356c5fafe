#pragma once
// The way every instrument operation of the C entry points reaches its session.

#include <string>

#include "visa/resource_locks.h"
#include "visa/session_table.h"
#include "visa/status_desc.h"
#include "visa/visa.h"

namespace visa {

/// Runs `op` on an instrument session, held by this thread alone; another session's
/// lock on the resource keeps it out with VI_ERROR_RSRC_LOCKED.
template <typename Op>
ViStatus OnInstrument(ViObject vi, Op op) {
  ForgetFailureDetail();
  // Captures by value keep the caller's arguments in registers on the owner's way.
  return SessionTable::Instance().With(vi, [op](Session& s) QUENDA_VISA_INLINE {
    if (s.kind != Session::Kind::Instrument) return VI_ERROR_INV_OBJECT;
    if (ResourceLocks::AnyHeld() && ResourceLocks::Instance().KeepsOut(s.name.Canonical(), s.id))
      return VI_ERROR_RSRC_LOCKED;
    return op(s);
  });
}

/// viLock's work for an instrument session of ours: tries until `timeout_ms` has
/// passed on the session's clock.
ViStatus LockSession(ViSession vi, ViAccessMode type, ViUInt32 timeout_ms, const char* requested_key,
                     std::string* granted_key);

/// Waits until no session holds a lock on `resource`, for an open that asks for one
/// and must not touch a resource another session has locked: VI_SUCCESS, or
/// VI_ERROR_RSRC_LOCKED once `timeout_ms` has passed on `clock`.
ViStatus WaitUntilUnlocked(const std::string& resource, base::Clock& clock, ViUInt32 timeout_ms);

}  // namespace visa
