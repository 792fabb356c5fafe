/*
 * Passes VISA calls to an external library and swaps handles on the way. A caller's handle is
 * looked up in the ForwardTable singleton, which yields the library and its remote handle; the
 * call then goes through the library's function pointer. Objects the library creates are entered
 * in the table before the caller gets a handle. OpenDefaultRM has to run first, because later
 * opens and searches hang on the manager entry it adds.
 */
#include "visa/forward_calls.h"

#include <string>

namespace visa::forward {
namespace {

// Keeps the library's own words for a failure that has no session to ask them with.
void NoteLibraryFailure(const ForwardLibrary& lib, ViStatus status) {
  ViChar desc[256] = {};
  if (lib.viStatusDesc(VI_NULL, status, desc) < 0) desc[0] = '\0';
  SetFailureDetail(status, "(" + lib.path + ": " + desc + ")");
}

// Our handle for an object the library has just made for `owner`'s manager; the
// object is closed again when it cannot be kept.
ViStatus Adopt(const ForwardedObject& owner, ViObject remote, ViObject* id) {
  // Passing owner.rm files the object under its manager. Add refuses if that manager was closed
  // since the caller's lookup, and the remote object is then closed here.
  const ViStatus st = ForwardTable::Instance().Add(ForwardedObject{owner.lib, remote, owner.rm}, id);
  if (st < 0) owner.lib->viClose(remote);
  return st;
}

}  // namespace

std::optional<ViStatus> OpenDefaultRM(const AliasFile& aliases, ViSession* vi) {
  if (!aliases.library) return std::nullopt;
  *vi = 0;
  const ForwardLibrary* lib = nullptr;
  std::string why;
  switch (LoadForwardLibrary(*aliases.library, &lib, &why)) {
    case LoadResult::Self:
      return std::nullopt;
    case LoadResult::Refused:
      SetFailureDetail(VI_ERROR_LIBRARY_NFOUND, "The library named in " + aliases.origin + " is not used: " + why + ".");
      return VI_ERROR_LIBRARY_NFOUND;
    case LoadResult::Loaded:
      break;
  }
  ViSession remote = 0;
  const ViStatus st = lib->viOpenDefaultRM(&remote);
  if (st < 0) {
    NoteLibraryFailure(*lib, st);
    return st;
  }
  // The 0 makes this entry its own manager.
  const ViStatus added = ForwardTable::Instance().Add(ForwardedObject{lib, remote, 0}, vi);
  if (added < 0) {
    lib->viClose(remote);
    return added;
  }
  // Returns the library's own status, so a positive completion code reaches the caller.
  return st;
}

ViStatus FindRsrc(ViSession sesn, ViConstString expr, ViFindList* list, ViUInt32* retCnt, ViChar desc[VI_FIND_BUFLEN]) {
  ForgetFailureDetail();
  if (list) *list = 0;
  const std::optional<ForwardedObject> o = ForwardTable::Instance().Find(sesn);
  if (!o) return VI_ERROR_INV_OBJECT;
  ViFindList remote = 0;
  // With no list pointer from the caller there is nowhere to return a handle, so none is requested
  // or registered.
  const ViStatus st = o->lib->viFindRsrc(o->remote, expr, list ? &remote : nullptr, retCnt, desc);
  if (st < 0 || !list) return st;
  const ViStatus added = Adopt(*o, remote, list);
  return added < 0 ? added : st;
}

ViStatus Open(ViSession sesn, ViConstRsrc name, ViAccessMode mode, ViUInt32 timeout, ViSession* vi) {
  ForgetFailureDetail();
  if (vi) *vi = 0;
  const std::optional<ForwardedObject> o = ForwardTable::Instance().Find(sesn);
  if (!o) return VI_ERROR_INV_OBJECT;
  if (!vi) return VI_ERROR_USER_BUF;
  ViSession remote = 0;
  const ViStatus st = o->lib->viOpen(o->remote, name, mode, timeout, &remote);
  if (st < 0) return st;
  const ViStatus added = Adopt(*o, remote, vi);
  return added < 0 ? added : st;
}

ViStatus Close(ViObject vi) {
  ForgetFailureDetail();
  // The entry goes before the library is called, so of two concurrent closes just one reaches
  // viClose, and the handle stays gone even if that call fails.
  const std::optional<ForwardedObject> o = ForwardTable::Instance().Remove(vi);
  if (!o) return VI_ERROR_INV_OBJECT;
  return o->lib->viClose(o->remote);
}

ViStatus GetAttribute(ViObject vi, ViAttr attr, void* value) {
  ForgetFailureDetail();
  const std::optional<ForwardedObject> o = ForwardTable::Instance().Find(vi);
  if (!o) return VI_ERROR_INV_OBJECT;
  const ViStatus st = o->lib->viGetAttribute(o->remote, attr, value);
  // The library names its own manager; the caller knows ours.
  if (st >= 0 && attr == VI_ATTR_RM_SESSION && value) *static_cast<ViSession*>(value) = o->rm;
  return st;
}

void CloseAll() {
  // TakeAll has emptied the table and released its lock before the first viClose runs.
  for (const ForwardedObject& rm : ForwardTable::Instance().TakeAll()) rm.lib->viClose(rm.remote);
}

}  // namespace visa::forward
