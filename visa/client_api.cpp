// The operations a general VISA client binds beside the ones our driver uses: resource
// names parsed without opening, locks, events, and the operations no backend of ours
// has means for, which answer "not supported" for a session of ours and refuse
// anything else as an invalid object. A forwarded library that has one of these gets
// the call.

#include <chrono>
#include <cstdio>
#include <initializer_list>

#include "visa/forward_calls.h"
#include "visa/forward_table.h"
#include "visa/instrument_call.h"
#include "visa/resource_name.h"
#include "visa/session.h"
#include "visa/visa.h"

namespace visa {
namespace {

enum class Want { Manager, Instrument, ManagerOrInstrument };

// VI_SUCCESS when `vi` is an open object of the kind wanted (ours or a forwarded one).
ViStatus CheckObject(ViObject vi, Want want) {
  ForgetFailureDetail();
  if (IsForwarded(vi)) {
    const auto o = ForwardTable::Instance().Find(vi);
    if (!o) return VI_ERROR_INV_OBJECT;
    const bool manager = o->rm == 0;
    if (want == Want::Manager ? !manager : want == Want::Instrument ? manager : false) return VI_ERROR_INV_OBJECT;
    return VI_SUCCESS;
  }
  return SessionTable::Instance().With(vi, [want](Session& s) {
    const bool ok = s.kind == Session::Kind::Instrument ? want != Want::Manager
                    : s.kind == Session::Kind::Manager  ? want != Want::Instrument
                                                        : false;
    return ok ? VI_SUCCESS : VI_ERROR_INV_OBJECT;
  });
}

// An operation none of our backends can do: checks the session first, as every
// operation does, so a stale handle is told apart from a missing means.
ViStatus NotSupported(ViObject vi) {
  const ViStatus st = CheckObject(vi, Want::Instrument);
  return st < 0 ? st : VI_ERROR_NSUP_OPER;
}

// An operation of the optional forwarded ones: the forwarded library's answer where it
// has the operation, else "not supported".
template <auto Operation, typename... Args>
ViStatus ForwardedOrNotSupported(ViObject vi, Args... args) {
  if (IsForwarded(vi)) return forward::CallIfBound<Operation>(vi, args...).value_or(VI_ERROR_NSUP_OPER);
  return NotSupported(vi);
}

bool IsEventType(ViEventType t) {
  for (ViEventType known : {VI_EVENT_IO_COMPLETION, VI_EVENT_TRIG, VI_EVENT_SERVICE_REQ, VI_EVENT_CLEAR,
                            VI_EVENT_EXCEPTION, VI_EVENT_GPIB_CIC, VI_EVENT_GPIB_TALK, VI_EVENT_GPIB_LISTEN,
                            VI_EVENT_TCPIP_CONNECT}) {
    if (t == known) return true;
  }
  return false;
}

constexpr ViUInt16 kMechanisms = VI_QUEUE | VI_HNDLR | VI_SUSPEND_HNDLR;

// The common checks of the event operations: the object, then the event type
// (`all_allowed`: VI_ALL_ENABLED_EVENTS too), then the mechanism.
ViStatus CheckEventCall(ViSession vi, ViEventType type, bool all_allowed, ViUInt16 mechanism, bool any_mech) {
  const ViStatus st = CheckObject(vi, Want::ManagerOrInstrument);
  if (st < 0) return st;
  if (!IsEventType(type) && !(all_allowed && type == VI_ALL_ENABLED_EVENTS)) return VI_ERROR_INV_EVENT;
  if (any_mech && mechanism == VI_ALL_MECH) return VI_SUCCESS;
  if (mechanism == 0 || (mechanism & ~kMechanisms) != 0) return VI_ERROR_INV_MECH;
  return VI_SUCCESS;
}

void PutName(ViChar* out, const std::string& text) {
  if (out) std::snprintf(out, VI_FIND_BUFLEN, "%s", text.c_str());
}

// `attempt` again every millisecond while it finds the resource locked, until
// `timeout_ms` has passed on `clock`.
template <typename Attempt>
ViStatus Retried(base::Clock& clock, ViUInt32 timeout_ms, Attempt attempt) {
  const TimePoint deadline = DeadlineAfter(clock, timeout_ms);
  for (;;) {
    const ViStatus st = attempt();
    if (st != VI_ERROR_RSRC_LOCKED || clock.Now() >= deadline) return st;
    clock.SleepFor(std::chrono::milliseconds(1));
  }
}

}  // namespace

ViStatus LockSession(ViSession vi, ViAccessMode type, ViUInt32 timeout_ms, const char* requested_key,
                     std::string* granted_key) {
  std::string resource;
  base::Clock* clock = nullptr;
  const ViStatus found = SessionTable::Instance().With(vi, [&](Session& s) {
    if (s.kind != Session::Kind::Instrument) return VI_ERROR_INV_OBJECT;
    resource = s.name.Canonical();
    clock = s.clock;
    return VI_SUCCESS;
  });
  if (found < 0) return found;
  // Outside the session, so that the holder's unlock through another session is never
  // waited for by this one.
  const ViStatus st = Retried(*clock, timeout_ms, [&] {
    return ResourceLocks::Instance().TryLock(resource, vi, type, requested_key, granted_key);
  });
  // A session closed during the wait has given up its locks already; one it was just
  // granted must not outlive it.
  if (st >= 0 && SessionTable::Instance().With(vi, [](Session&) { return VI_SUCCESS; }) < 0) {
    ResourceLocks::Instance().Release(vi);
    return VI_ERROR_INV_OBJECT;
  }
  return st;
}

ViStatus WaitUntilUnlocked(const std::string& resource, base::Clock& clock, ViUInt32 timeout_ms) {
  return Retried(clock, timeout_ms, [&] {
    return ResourceLocks::Instance().KeepsOut(resource, 0) ? VI_ERROR_RSRC_LOCKED : VI_SUCCESS;
  });
}

}  // namespace visa

using namespace visa;

extern "C" {

ViStatus viParseRsrc(ViSession rmSesn, ViConstRsrc rsrcName, ViUInt16* intfType, ViUInt16* intfNum) {
  if (IsForwarded(rmSesn)) {
    if (const auto st = forward::CallIfBound<&ForwardLibrary::viParseRsrc>(rmSesn, rsrcName, intfType, intfNum))
      return *st;
  }
  return viParseRsrcEx(rmSesn, rsrcName, intfType, intfNum, nullptr, nullptr, nullptr);
}

ViStatus viParseRsrcEx(ViSession rmSesn, ViConstRsrc rsrcName, ViUInt16* intfType, ViUInt16* intfNum,
                       ViChar rsrcClass[VI_FIND_BUFLEN], ViChar expandedUnaliasedName[VI_FIND_BUFLEN],
                       ViChar aliasIfExists[VI_FIND_BUFLEN]) {
  // A forwarded manager's library knows its own names and aliases; one without the
  // operation has ours parsed here, as the syntax of our interfaces is the standard's.
  if (IsForwarded(rmSesn)) {
    if (const auto st = forward::CallIfBound<&ForwardLibrary::viParseRsrcEx>(
            rmSesn, rsrcName, intfType, intfNum, rsrcClass, expandedUnaliasedName, aliasIfExists))
      return *st;
  }
  const ViStatus st = CheckObject(rmSesn, Want::Manager);
  if (st < 0) return st;
  const auto name = rsrcName ? ParseResourceName(rsrcName) : std::nullopt;
  if (!name) {
    SetFailureDetail(VI_ERROR_INV_RSRC_NAME, "'" + std::string(rsrcName ? rsrcName : "") + "' is no resource name");
    return VI_ERROR_INV_RSRC_NAME;
  }
  if (intfType) *intfType = IntfType(name->intf);
  if (intfNum) *intfNum = name->board;
  PutName(rsrcClass, name->intf == Interface::TcpSocket ? "SOCKET" : "INSTR");
  PutName(expandedUnaliasedName, name->Canonical());
  // visa.conf maps standard names to devices; it gives no names of its own.
  PutName(aliasIfExists, "");
  return VI_SUCCESS;
}

ViStatus viLock(ViSession vi, ViAccessMode lockType, ViUInt32 timeout, ViConstKeyId requestedKey,
                ViChar accessKey[256]) {
  if (IsForwarded(vi)) return ForwardedOrNotSupported<&ForwardLibrary::viLock>(vi, lockType, timeout, requestedKey, accessKey);
  if (lockType != VI_EXCLUSIVE_LOCK && lockType != VI_SHARED_LOCK) {
    const ViStatus st = CheckObject(vi, Want::Instrument);
    return st < 0 ? st : VI_ERROR_INV_LOCK_TYPE;
  }
  ForgetFailureDetail();
  std::string key;
  const ViStatus st = LockSession(vi, lockType, timeout, requestedKey, &key);
  if (st >= 0 && lockType == VI_SHARED_LOCK && accessKey) std::snprintf(accessKey, 256, "%s", key.c_str());
  return st;
}

ViStatus viUnlock(ViSession vi) {
  if (IsForwarded(vi)) return ForwardedOrNotSupported<&ForwardLibrary::viUnlock>(vi);
  ForgetFailureDetail();
  std::string resource;
  const ViStatus found = SessionTable::Instance().With(vi, [&](Session& s) {
    if (s.kind != Session::Kind::Instrument) return VI_ERROR_INV_OBJECT;
    resource = s.name.Canonical();
    return VI_SUCCESS;
  });
  if (found < 0) return found;
  return ResourceLocks::Instance().Unlock(resource, vi);
}

ViStatus viEnableEvent(ViSession vi, ViEventType eventType, ViUInt16 mechanism, ViEventFilter /*context*/) {
  const ViStatus st = CheckEventCall(vi, eventType, false, mechanism, false);
  return st < 0 ? st : VI_ERROR_INV_EVENT;
}

ViStatus viDisableEvent(ViSession vi, ViEventType eventType, ViUInt16 mechanism) {
  const ViStatus st = CheckEventCall(vi, eventType, true, mechanism, true);
  return st < 0 ? st : VI_SUCCESS_EVENT_DIS;
}

ViStatus viDiscardEvents(ViSession vi, ViEventType eventType, ViUInt16 mechanism) {
  const ViStatus st = CheckEventCall(vi, eventType, true, mechanism, true);
  return st < 0 ? st : VI_SUCCESS_QUEUE_EMPTY;
}

ViStatus viWaitOnEvent(ViSession vi, ViEventType inEventType, ViUInt32 /*timeout*/, ViEventType* outEventType,
                       ViEvent* outContext) {
  if (outEventType) *outEventType = 0;
  if (outContext) *outContext = VI_NULL;
  const ViStatus st = CheckEventCall(vi, inEventType, true, VI_QUEUE, false);
  return st < 0 ? st : VI_ERROR_NENABLED;
}

ViStatus viInstallHandler(ViSession vi, ViEventType eventType, ViHndlr /*handler*/, ViAddr /*userHandle*/) {
  const ViStatus st = CheckEventCall(vi, eventType, false, VI_HNDLR, false);
  return st < 0 ? st : VI_ERROR_INV_EVENT;
}

ViStatus viUninstallHandler(ViSession vi, ViEventType eventType, ViHndlr /*handler*/, ViAddr /*userHandle*/) {
  const ViStatus st = CheckEventCall(vi, eventType, true, VI_HNDLR, false);
  return st < 0 ? st : VI_ERROR_INV_EVENT;
}

ViStatus viGpibControlREN(ViSession vi, ViUInt16 mode) {
  return ForwardedOrNotSupported<&ForwardLibrary::viGpibControlREN>(vi, mode);
}
ViStatus viGpibControlATN(ViSession vi, ViUInt16 mode) {
  return ForwardedOrNotSupported<&ForwardLibrary::viGpibControlATN>(vi, mode);
}
ViStatus viGpibCommand(ViSession vi, ViConstBuf cmd, ViUInt32 cnt, ViUInt32* retCnt) {
  if (retCnt) *retCnt = 0;
  return ForwardedOrNotSupported<&ForwardLibrary::viGpibCommand>(vi, cmd, cnt, retCnt);
}
ViStatus viGpibPassControl(ViSession vi, ViUInt16 primAddr, ViUInt16 secAddr) {
  return ForwardedOrNotSupported<&ForwardLibrary::viGpibPassControl>(vi, primAddr, secAddr);
}
ViStatus viGpibSendIFC(ViSession vi) { return ForwardedOrNotSupported<&ForwardLibrary::viGpibSendIFC>(vi); }
ViStatus viAssertTrigger(ViSession vi, ViUInt16 protocol) {
  return ForwardedOrNotSupported<&ForwardLibrary::viAssertTrigger>(vi, protocol);
}
ViStatus viReadAsync(ViSession vi, ViBuf /*buf*/, ViUInt32 /*cnt*/, ViJobId* jobId) {
  if (jobId) *jobId = 0;
  return NotSupported(vi);
}
ViStatus viWriteAsync(ViSession vi, ViConstBuf /*buf*/, ViUInt32 /*cnt*/, ViJobId* jobId) {
  if (jobId) *jobId = 0;
  return NotSupported(vi);
}
ViStatus viTerminate(ViObject vi, ViUInt16 /*degree*/, ViJobId /*jobId*/) { return NotSupported(vi); }
ViStatus viReadToFile(ViSession vi, ViConstString filename, ViUInt32 cnt, ViUInt32* retCnt) {
  if (retCnt) *retCnt = 0;
  return ForwardedOrNotSupported<&ForwardLibrary::viReadToFile>(vi, filename, cnt, retCnt);
}
ViStatus viWriteFromFile(ViSession vi, ViConstString filename, ViUInt32 cnt, ViUInt32* retCnt) {
  if (retCnt) *retCnt = 0;
  return ForwardedOrNotSupported<&ForwardLibrary::viWriteFromFile>(vi, filename, cnt, retCnt);
}

}  // extern "C"
