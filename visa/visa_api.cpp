// The C operations on the session table.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "visa/config_state.h"
#include "visa/find_expr.h"
#include "visa/forward_calls.h"
#include "visa/forward_library.h"
#include "visa/gpib_backend.h"
#include "visa/instrument_call.h"
#include "visa/resolver.h"
#include "visa/session.h"
#include "visa/session_io.h"
#include "visa/session_table.h"
#include "visa/sim_backend.h"
#include "visa/status_desc.h"
#include "visa/visa.h"
#include "visa/visa_config.h"

namespace visa {

// The mutex covers reading the pointer, not the use of the clock. viOpen stores the returned
// address in the session, so a session that is already open keeps its clock when SetClock is
// called later.
base::Clock& CurrentClock() {
  ConfigState& c = Config();
  std::lock_guard lock(c.mutex);
  return c.clock ? *c.clock : base::SystemClockInstance();
}

// Only the address is kept, so the caller's clock must outlive its use here and in every session
// opened with it.
void SetClock(base::Clock& clock) {
  ConfigState& c = Config();
  std::lock_guard lock(c.mutex);
  c.clock = &clock;
}

// Reads into a local first, so a file that cannot be read leaves the aliases in force untouched.
// The mutex is held only for the final move, not during file access.
ViStatus LoadAliasFile(const std::string& path) {
  AliasFile file;
  if (!ReadAliasFile(path, &file)) {
    SetFailureDetail(VI_ERROR_RSRC_NFOUND, "cannot read the alias file " + path);
    return VI_ERROR_RSRC_NFOUND;
  }
  ConfigState& c = Config();
  std::lock_guard lock(c.mutex);
  c.fixed = std::move(file);
  return VI_SUCCESS;
}

void LoadAliasText(const std::string& text) {
  AliasFile file = ParseAliasFile(text, "visa.conf");
  ConfigState& c = Config();
  std::lock_guard lock(c.mutex);
  c.fixed = std::move(file);
}

// Drops the fixed aliases without reading anything; the refresh is left to callers such as
// viOpenDefaultRM and AliasErrors.
void UseDefaultAliasFile() {
  ConfigState& c = Config();
  std::lock_guard lock(c.mutex);
  c.fixed.reset();
}

// An empty result means there is nothing to report. When the aliases name a library, only a
// refused load gives a text and GPIB is not asked about; GpibAvailable is consulted only when no
// library is named.
std::string MissingLibrary() {
  const AliasFile aliases = CurrentAliases();
  std::string why;
  if (aliases.library) {
    const ForwardLibrary* lib = nullptr;
    if (LoadForwardLibrary(*aliases.library, &lib, &why) == LoadResult::Refused)
      return "the library named in " + aliases.origin + " is not used: " + why;
    return {};
  }
  return GpibAvailable(&why) ? std::string() : why;
}

// Works on its own copy, so putting the refusal in front of the other errors does not change the
// shared configuration.
std::vector<std::string> AliasErrors() {
  RefreshAliases();
  AliasFile aliases = CurrentAliases();
  if (!aliases.refused.empty()) aliases.errors.insert(aliases.errors.begin(), aliases.refused);
  return aliases.errors;
}

void SetDeviceDirectory(const std::string& dir) {
  ConfigState& c = Config();
  std::lock_guard lock(c.mutex);
  c.device_dir = dir;
}

// Takes either a "sim:" target or a resource name whose alias leads to one. Null means that the
// text is no resource name or that its target is not simulated.
sim::Analyzer* SimAnalyzer(const std::string& resource_or_target) {
  // With start position 0, rfind looks only at the beginning, so this is a "starts with" test.
  if (resource_or_target.rfind("sim:", 0) == 0) {
    Interface intf = Interface::Serial;
    // A bare target does not tell its interface, so the first alias pointing at it decides, and
    // serial stands when none does.
    for (const Alias& a : CurrentAliases().aliases) {
      if (a.target == resource_or_target) {
        intf = a.resource.intf;
        break;
      }
    }
    return SimAnalyzerFor(resource_or_target, intf, CurrentClock());
  }
  const auto name = ParseResourceName(resource_or_target);
  if (!name) return nullptr;
  const std::string target = AliasTarget(*name);
  if (target.rfind("sim:", 0) != 0) return nullptr;
  return SimAnalyzerFor(target, name->intf, CurrentClock());
}

// Sessions go first because they hold the clock's address, which is dropped further down. The
// mutex is taken only after the other clean-up calls have returned, so none of them runs while
// this function holds it.
void ResetForTests() {
  SessionTable::Instance().Clear();
  forward::CloseAll();
  ForgetSimAnalyzers();
  ConfigState& c = Config();
  std::lock_guard lock(c.mutex);
  c.clock = nullptr;
  c.fixed.reset();
  c.searched = AliasFile{};
  c.device_dir = "/dev";
}

namespace {

// Whether `sesn` is an open resource manager.
bool IsManager(ViSession sesn) {
  // The status serves as a yes or no: an unknown handle and a handle of another kind both differ
  // from VI_SUCCESS.
  return SessionTable::Instance().With(sesn, [](Session& s) {
    return s.kind == Session::Kind::Manager ? VI_SUCCESS : VI_ERROR_INV_OBJECT;
  }) == VI_SUCCESS;
}

// viRead past its short way, which changed nothing.
[[gnu::noinline]] ViStatus ReadInGeneral(ViSession vi, ViBuf buf, ViUInt32 cnt, ViUInt32* retCnt) {
  // Forwarded handles belong to the other library and must be sorted out before the session table
  // is asked.
  if (IsForwarded(vi)) return forward::Call<&ForwardLibrary::viRead>(vi, buf, cnt, retCnt);
  // Cleared before the checks that can fail, so the caller does not see a count left from an
  // earlier call.
  if (retCnt) *retCnt = 0;
  // A null buffer is accepted when no bytes are asked for.
  if (!buf && cnt) return VI_ERROR_USER_BUF;
  return OnInstrument(vi, [buf, cnt, retCnt](Session& s) {
    const ReadResult r = ReadBytes(s, buf, cnt);
    // Stored whatever the status is, so bytes that arrived before a failure are still counted.
    if (retCnt) *retCnt = static_cast<ViUInt32>(r.count);
    return r.status;
  });
}

// Notes the reason and hands the status back in one expression. The detail is bound to this
// status, so returning another one would leave viStatusDesc without it.
ViStatus Fail(ViStatus status, std::string why) {
  SetFailureDetail(status, std::move(why));
  return status;
}

}  // namespace
}  // namespace visa

using namespace visa;

extern "C" {

ViStatus viOpenDefaultRM(ViSession* vi) {
  ForgetFailureDetail();
  if (!vi) return VI_ERROR_USER_BUF;
  // Must come before the copy is taken, or the manager would be opened with the aliases of an
  // earlier state.
  RefreshAliases();
  const AliasFile aliases = CurrentAliases();
  if (!aliases.refused.empty()) {
    SetFailureDetail(VI_ERROR_INV_SETUP, aliases.refused + ".");
    return VI_ERROR_INV_SETUP;
  }
  // An empty optional means that no forwarding applies and our own manager is made. A value,
  // success or failure, is final.
  if (const auto forwarded = forward::OpenDefaultRM(aliases, vi)) return *forwarded;
  auto s = std::make_unique<Session>();
  s->kind = Session::Kind::Manager;
  return SessionTable::Instance().Add(std::move(s), vi);
}

ViStatus viFindRsrc(ViSession sesn, ViConstString expr, ViFindList* list, ViUInt32* retCnt,
                    ViChar desc[VI_FIND_BUFLEN]) {
  if (IsForwarded(sesn)) return forward::FindRsrc(sesn, expr, list, retCnt, desc);
  ForgetFailureDetail();
  // Checked before the outputs are cleared: a bad manager handle leaves them as they were.
  if (!IsManager(sesn)) return VI_ERROR_INV_OBJECT;
  if (list) *list = 0;
  if (retCnt) *retCnt = 0;
  if (desc) desc[0] = '\0';
  if (!expr) return VI_ERROR_INV_EXPR;
  const std::string_view e(expr);
  // The attribute part of a search expression is refused outright; ignoring it would return
  // resources that the caller meant to exclude.
  if (e.find('{') != std::string_view::npos) return Fail(VI_ERROR_INV_EXPR, "attribute expressions are not supported");
  const auto fe = FindExpr::Compile(e);
  if (!fe) return Fail(VI_ERROR_INV_EXPR, "cannot parse '" + std::string(e) + "'");
  auto found = std::make_unique<Session>();
  found->kind = Session::Kind::FindList;
  found->rm = sesn;
  // The names are copied into the list now, so later changes to the known resources do not alter a
  // search in progress.
  for (const std::string& n : KnownResources()) {
    if (fe->Matches(n)) found->found.push_back(n);
  }
  if (found->found.empty()) return Fail(VI_ERROR_RSRC_NFOUND, "no resource matches '" + std::string(e) + "'");
  if (retCnt) *retCnt = static_cast<ViUInt32>(found->found.size());
  if (desc) std::snprintf(desc, VI_FIND_BUFLEN, "%s", found->found[0].c_str());
  // Entry 0 has just been delivered through desc, so viFindNext continues at 1.
  found->next_found = 1;
  ViFindList id = 0;
  const ViStatus st = SessionTable::Instance().Add(std::move(found), &id);
  if (st < 0) return st;
  if (list) *list = id;
  return VI_SUCCESS;
}

ViStatus viFindNext(ViFindList vi, ViChar desc[VI_FIND_BUFLEN]) {
  if (IsForwarded(vi)) return forward::Call<&ForwardLibrary::viFindNext>(vi, desc);
  ForgetFailureDetail();
  return SessionTable::Instance().With(vi, [&](Session& s) {
    if (s.kind != Session::Kind::FindList) return VI_ERROR_INV_OBJECT;
    if (desc) desc[0] = '\0';
    // The position stays at the end, so further calls give the same answer.
    if (s.next_found >= s.found.size()) return VI_ERROR_RSRC_NFOUND;
    if (desc) std::snprintf(desc, VI_FIND_BUFLEN, "%s", s.found[s.next_found].c_str());
    ++s.next_found;
    return VI_SUCCESS;
  });
}

// Checks the arguments, waits for a lock to clear if one is asked for, opens the backend, and only
// then puts the session into the table. A failure before that point destroys the unfinished
// session through its unique_ptr and leaves *vi at 0.
ViStatus viOpen(ViSession sesn, ViConstRsrc name, ViAccessMode mode, ViUInt32 timeout, ViSession* vi) {
  if (IsForwarded(sesn)) return forward::Open(sesn, name, mode, timeout, vi);
  ForgetFailureDetail();
  if (vi) *vi = 0;
  if (!IsManager(sesn)) return VI_ERROR_INV_OBJECT;
  if (!vi) return VI_ERROR_USER_BUF;
  constexpr ViAccessMode kLocks = VI_EXCLUSIVE_LOCK | VI_SHARED_LOCK;
  // The first test refuses unknown bits, such as 8, and the second refuses both locks together, 1
  // | 2 = 3. A mode of 1 | 4 = 5 passes both.
  if ((mode & ~static_cast<ViAccessMode>(kLocks | VI_LOAD_CONFIG)) || (mode & kLocks) == kLocks) return VI_ERROR_INV_ACC_MODE;
  const auto parsed = name ? ParseResourceName(name) : std::nullopt;
  // The empty text stands in for a null name, because std::string must not be built from a null
  // pointer.
  if (!parsed) return Fail(VI_ERROR_INV_RSRC_NAME, "'" + std::string(name ? name : "") + "' is no resource name");
  auto s = std::make_unique<Session>();
  s->kind = Session::Kind::Instrument;
  s->rm = sesn;
  s->name = *parsed;
  base::Clock& clock = CurrentClock();
  s->clock = &clock;
  // The open time-out bounds waiting for a resource; a socket connect gets at least
  // the default session time-out, since 0 would make every connect fail.
  const ViUInt32 connect_ms = std::max<ViUInt32>(timeout, s->attr.tmo_ms);
  ViStatus status = VI_SUCCESS;
  if (mode & kLocks) {
    // Waits before the backend is opened, so a resource locked by another session is not touched.
    // The connect deadline is computed afterwards, and the time spent here does not shorten it.
    status = WaitUntilUnlocked(parsed->Canonical(), clock, timeout);
    if (status < 0) return Fail(status, parsed->Canonical() + " is locked by another session");
  }
  std::string why;
  s->backend = OpenBackend(*parsed, clock, DeadlineAfter(clock, connect_ms), &status, &why);
  // Without a backend the open has failed, so a status that is not negative is replaced and
  // success cannot be returned by accident.
  if (!s->backend) return Fail(status < 0 ? status : VI_ERROR_RSRC_NFOUND, why);
  if (parsed->intf == Interface::Serial) {
    status = s->backend->ConfigureSerial(s->attr.serial);
    if (status < 0) return Fail(status, "cannot set up " + parsed->Canonical() + " for 9600 8N1");
  }
  s->RulesChanged();
  const ViStatus added = SessionTable::Instance().Add(std::move(s), vi);
  if (added < 0 || (mode & kLocks) == 0) return added;
  // A lock asked for with the open: the open time-out bounds the wait for it.
  const ViStatus locked = LockSession(*vi, mode & kLocks, timeout, nullptr, nullptr);
  if (locked >= 0) return added;
  // Undoes the finished open, so the caller gets either a locked session or none. The result of
  // this close is ignored, since the lock's status is the one to report.
  viClose(*vi);
  *vi = 0;
  return locked;
}

ViStatus viClose(ViObject vi) {
  if (IsForwarded(vi)) return forward::Close(vi);
  ForgetFailureDetail();
  if (vi == VI_NULL) return VI_WARN_NULL_OBJECT;
  SessionTable& table = SessionTable::Instance();
  ViStatus status = VI_SUCCESS;
  // Pending formatted output goes out, as on any flush.
  const ViStatus found = table.With(vi, [&](Session& s) {
    if (s.kind == Session::Kind::Instrument) status = FlushOutput(s);
    return VI_SUCCESS;
  });
  // The session is removed even after a failed flush.
  if (found < 0 || !table.Remove(vi)) return VI_ERROR_INV_OBJECT;
  // A negative status here still means that the handle is gone, so the caller must not close it
  // again. It reports output that could not be sent.
  return status < 0 ? status : VI_SUCCESS;
}

ViStatus viSetAttribute(ViObject vi, ViAttr attrName, ViAttrState attrValue) {
  if (IsForwarded(vi)) return forward::Call<&ForwardLibrary::viSetAttribute>(vi, attrName, attrValue);
  ForgetFailureDetail();
  // With accepts a session of any kind, so managers and find lists reach SetAttribute too.
  return SessionTable::Instance().With(vi, [attrName, attrValue](Session& s) QUENDA_VISA_INLINE {
    return SetAttribute(s, attrName, attrValue);
  });
}

ViStatus viGetAttribute(ViObject vi, ViAttr attrName, void* attrValue) {
  if (IsForwarded(vi)) return forward::GetAttribute(vi, attrName, attrValue);
  ForgetFailureDetail();
  return SessionTable::Instance().With(vi, [attrName, attrValue](Session& s) QUENDA_VISA_INLINE {
    return GetAttribute(s, attrName, attrValue);
  });
}

// Does not forget the noted detail, as the text is built from it. The handle is not checked
// against the table either, so a failed viOpen can be explained with the 0 it left behind.
ViStatus viStatusDesc(ViObject vi, ViStatus status, ViChar desc[256]) {
  if (IsForwarded(vi)) return forward::Call<&ForwardLibrary::viStatusDesc>(vi, status, desc);
  if (!desc) return VI_ERROR_USER_BUF;
  DescribeStatus(status, desc);
  return VI_SUCCESS;
}

ViStatus viRead(ViSession vi, ViBuf buf, ViUInt32 cnt, ViUInt32* retCnt) {
  // The driver's header and short data reads: this thread's session, a plain copy from
  // the read-ahead. No detail to forget, no set-up, no call, so no registers to save;
  // everything else, longer copies and empty reads too, takes the general way. A
  // forwarded handle matches no slot's handle, and a manager's or find list's
  // read-ahead has no plain bytes, so neither needs a check of its own here. While any
  // resource is locked, every read takes the general way, which asks the locks.
  constexpr ViUInt32 kShortRead = 16;
  // One unsigned comparison covers both ends: a cnt of 0 wraps to 4294967295 and fails, 16 gives
  // 15 and passes, 17 gives 16 and fails. ServePlain must change nothing when it returns false,
  // because ReadInGeneral then starts the same read from the beginning.
  if (buf && cnt - 1 < kShortRead && !t_failure_noted && !ResourceLocks::AnyHeld() &&
      SessionTable::Instance().WithOwned(vi, [buf, cnt, retCnt](Session& s) QUENDA_VISA_INLINE {
        if (!s.input.ServePlain(buf, cnt)) return false;
        if (retCnt) *retCnt = cnt;
        return true;
      }))
    return VI_SUCCESS_MAX_CNT;
  return ReadInGeneral(vi, buf, cnt, retCnt);
}

ViStatus viBufRead(ViSession vi, ViBuf buf, ViUInt32 cnt, ViUInt32* retCnt) {
  // Asked here although viRead asks again, so that a forwarded session reaches the library's own
  // viBufRead and not its viRead.
  if (IsForwarded(vi)) return forward::Call<&ForwardLibrary::viBufRead>(vi, buf, cnt, retCnt);
  return viRead(vi, buf, cnt, retCnt);
}

ViStatus viWrite(ViSession vi, ViConstBuf buf, ViUInt32 cnt, ViUInt32* retCnt) {
  if (IsForwarded(vi)) return forward::Call<&ForwardLibrary::viWrite>(vi, buf, cnt, retCnt);
  if (retCnt) *retCnt = 0;
  if (!buf && cnt) return VI_ERROR_USER_BUF;
  return OnInstrument(vi, [&](Session& s) {
    std::size_t written = 0;
    const ViStatus st = WriteBytes(s, buf, cnt, &written);
    // Set on failure as well, so the caller learns how much went out before the error.
    if (retCnt) *retCnt = static_cast<ViUInt32>(written);
    return st;
  });
}

ViStatus viBufWrite(ViSession vi, ViConstBuf buf, ViUInt32 cnt, ViUInt32* retCnt) {
  if (IsForwarded(vi)) return forward::Call<&ForwardLibrary::viBufWrite>(vi, buf, cnt, retCnt);
  if (retCnt) *retCnt = 0;
  if (!buf && cnt) return VI_ERROR_USER_BUF;
  return OnInstrument(vi, [&](Session& s) {
    // The length is given explicitly, so zero bytes in the data are kept and no terminator is
    // needed.
    const ViStatus st = BufferOutput(s, std::string_view(reinterpret_cast<const char*>(buf), cnt), false);
    // Unlike viWrite there is no partial count: on failure it stays 0.
    if (retCnt && st >= 0) *retCnt = cnt;
    return st;
  });
}

ViStatus viReadSTB(ViSession vi, ViUInt16* status) {
  if (IsForwarded(vi)) return forward::Call<&ForwardLibrary::viReadSTB>(vi, status);
  // The null check sits inside the lambda, so a bad handle is reported before a missing pointer.
  return OnInstrument(vi, [&](Session& s) { return status ? ReadStatusByte(s, status) : VI_ERROR_USER_BUF; });
}

ViStatus viClear(ViSession vi) {
  if (IsForwarded(vi)) return forward::Call<&ForwardLibrary::viClear>(vi);
  return OnInstrument(vi, [](Session& s) { return ClearDevice(s); });
}

ViStatus viSetBuf(ViSession vi, ViUInt16 mask, ViUInt32 size) {
  if (IsForwarded(vi)) return forward::Call<&ForwardLibrary::viSetBuf>(vi, mask, size);
  return OnInstrument(vi, [&](Session& s) { return SetBuffers(s, mask, size); });
}

ViStatus viFlush(ViSession vi, ViUInt16 mask) {
  if (IsForwarded(vi)) return forward::Call<&ForwardLibrary::viFlush>(vi, mask);
  return OnInstrument(vi, [&](Session& s) { return FlushBuffers(s, mask); });
}

// Variable arguments cannot be passed on as they are, so they are wrapped in a va_list for
// viVPrintf, which does the work. The status is kept until va_end has run.
ViStatus viPrintf(ViSession vi, ViConstString writeFmt, ...) {
  va_list ap;
  va_start(ap, writeFmt);
  const ViStatus st = viVPrintf(vi, writeFmt, ap);
  va_end(ap);
  return st;
}

ViStatus viVPrintf(ViSession vi, ViConstString writeFmt, va_list params) {
  if (IsForwarded(vi)) return forward::Call<&ForwardLibrary::viVPrintf>(vi, writeFmt, params);
  if (!writeFmt) return VI_ERROR_USER_BUF;
  return OnInstrument(vi, [&](Session& s) { return FormattedWrite(s, writeFmt, params); });
}

ViStatus viScanf(ViSession vi, ViConstString readFmt, ...) {
  va_list ap;
  va_start(ap, readFmt);
  const ViStatus st = viVScanf(vi, readFmt, ap);
  va_end(ap);
  return st;
}

ViStatus viVScanf(ViSession vi, ViConstString readFmt, va_list params) {
  if (IsForwarded(vi)) return forward::Call<&ForwardLibrary::viVScanf>(vi, readFmt, params);
  if (!readFmt) return VI_ERROR_USER_BUF;
  return OnInstrument(vi, [&](Session& s) { return FormattedRead(s, readFmt, params); });
}

ViStatus viQueryf(ViSession vi, ViConstString writeFmt, ViConstString readFmt, ...) {
  va_list ap;
  va_start(ap, readFmt);
  const ViStatus st = viVQueryf(vi, writeFmt, readFmt, ap);
  va_end(ap);
  return st;
}

ViStatus viVQueryf(ViSession vi, ViConstString writeFmt, ViConstString readFmt, va_list params) {
  if (IsForwarded(vi)) return forward::Call<&ForwardLibrary::viVQueryf>(vi, writeFmt, readFmt, params);
  if (!writeFmt || !readFmt) return VI_ERROR_USER_BUF;
  return OnInstrument(vi, [&](Session& s) {
    // The arguments of both formats come from one list, write arguments first.
    va_list ap;
    // A local copy is needed because va_list may be an array type: as a parameter it is then a
    // pointer, and its address would have the wrong type for the consuming functions.
    va_copy(ap, params);
    // Advances ap past the arguments it uses. With "%d" to write and "%lf" to read, this takes the
    // integer and the read below finds the pointer to double.
    ViStatus st = FormattedWriteConsuming(s, writeFmt, &ap);
    // The query has to leave the output buffer before the answer is awaited, or the read would
    // wait for a reply to something not yet sent. A failure in either step skips the read.
    if (st >= 0) st = FlushOutput(s);
    if (st >= 0) st = FormattedReadConsuming(s, readFmt, &ap);
    va_end(ap);
    return st;
  });
}

}  // extern "C"
