#pragma once
// An installed VISA library, loaded at run time, whose operations the forwarded calls
// use. The function types are those of our own visa.h, which follow the standard's
// signatures, so no header of that library is needed.
//
// The variadic viPrintf, viScanf and viQueryf cannot pass their arguments on; their
// va_list forms carry them, so only those are bound.

#include <string>

#include "visa/visa.h"

namespace visa {

#define QUENDA_VISA_FORWARDED_OPERATIONS(X) \
  X(viOpenDefaultRM)                        \
  X(viFindRsrc)                             \
  X(viFindNext)                             \
  X(viOpen)                                 \
  X(viClose)                                \
  X(viSetAttribute)                         \
  X(viGetAttribute)                         \
  X(viStatusDesc)                           \
  X(viRead)                                 \
  X(viWrite)                                \
  X(viReadSTB)                              \
  X(viClear)                                \
  X(viSetBuf)                               \
  X(viFlush)                                \
  X(viBufRead)                              \
  X(viBufWrite)                             \
  X(viVPrintf)                              \
  X(viVScanf)                               \
  X(viVQueryf)

/// Operations a general client may call that a library may lack: bound when present,
/// and a call that finds one missing answers VI_ERROR_NSUP_OPER. Events and
/// asynchronous I/O stay ours: their event and job handles would not be ours.
#define QUENDA_VISA_OPTIONAL_FORWARDED_OPERATIONS(X) \
  X(viParseRsrc)                                     \
  X(viParseRsrcEx)                                   \
  X(viLock)                                          \
  X(viUnlock)                                        \
  X(viGpibControlREN)                                \
  X(viGpibControlATN)                                \
  X(viGpibCommand)                                   \
  X(viGpibPassControl)                               \
  X(viGpibSendIFC)                                   \
  X(viAssertTrigger)                                 \
  X(viReadToFile)                                    \
  X(viWriteFromFile)

struct ForwardLibrary {
#define QUENDA_VISA_OPERATION_POINTER(name) decltype(&::name) name = nullptr;
  QUENDA_VISA_FORWARDED_OPERATIONS(QUENDA_VISA_OPERATION_POINTER)
  QUENDA_VISA_OPTIONAL_FORWARDED_OPERATIONS(QUENDA_VISA_OPERATION_POINTER)
#undef QUENDA_VISA_OPERATION_POINTER
  std::string path;
};

enum class LoadResult {
  Loaded,   // calls go to the library
  Self,     // the path names the library this code runs in: it serves the calls itself
  Refused,  // unusable; the reason is given
};

/// The library named by a "library = PATH" line. A library is loaded once per process
/// and never unloaded: it may run threads of its own, and sessions may still use it.
/// Refused when PATH is not absolute, the file is missing, not a shared object, owned by
/// another user than root or this one, writable by others, or lacks an operation
/// (all missing ones are named).
LoadResult LoadForwardLibrary(const std::string& path, const ForwardLibrary** lib, std::string* why);

}  // namespace visa
