#pragma once
// Calls of a resource manager opened while visa.conf names a VISA library ("library =
// PATH"): each goes to that library with its handle, and handles it gives out come
// back as ours (forward_table.h). The C entry points send a forwarded handle here.
//
// A library that was named but cannot be used fails viOpenDefaultRM with
// VI_ERROR_LIBRARY_NFOUND and the reason; there is no falling back to our own backends,
// which could reach another instrument under the same resource name.

#include <optional>

#include "visa/alias_file.h"
#include "visa/forward_table.h"
#include "visa/status_desc.h"
#include "visa/visa.h"

namespace visa::forward {

/// viOpenDefaultRM under `aliases`: nullopt when they name no library, or name the
/// library this code runs in.
std::optional<ViStatus> OpenDefaultRM(const AliasFile& aliases, ViSession* vi);

ViStatus FindRsrc(ViSession sesn, ViConstString expr, ViFindList* list, ViUInt32* retCnt, ViChar desc[VI_FIND_BUFLEN]);
ViStatus Open(ViSession sesn, ViConstRsrc name, ViAccessMode mode, ViUInt32 timeout, ViSession* vi);
ViStatus Close(ViObject vi);
ViStatus GetAttribute(ViObject vi, ViAttr attr, void* value);

/// Closes every forwarded manager (and with it its sessions) in its library.
void CloseAll();

/// Any other operation: the same call on the library's object.
template <auto Operation, typename... Args>
ViStatus Call(ViObject vi, Args... args) {
  ForgetFailureDetail();
  const std::optional<ForwardedObject> o = ForwardTable::Instance().Find(vi);
  if (!o) return VI_ERROR_INV_OBJECT;
  return (o->lib->*Operation)(o->remote, args...);
}

/// An operation the library may lack (QUENDA_VISA_OPTIONAL_FORWARDED_OPERATIONS): its
/// status, or nullopt when the library has no such operation.
template <auto Operation, typename... Args>
std::optional<ViStatus> CallIfBound(ViObject vi, Args... args) {
  ForgetFailureDetail();
  const std::optional<ForwardedObject> o = ForwardTable::Instance().Find(vi);
  if (!o) return VI_ERROR_INV_OBJECT;
  if (!(o->lib->*Operation)) return std::nullopt;
  return (o->lib->*Operation)(o->remote, args...);
}

}  // namespace visa::forward
