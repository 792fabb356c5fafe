/*
 * Gives C and C++ callers one set of handle-based calls with fixed-width types. A manager handle
 * from viOpenDefaultRM goes into viFindRsrc and viOpen; the handle viOpen returns goes into the
 * read, write, formatted, attribute, lock and event calls until viClose ends it. Outcomes travel
 * as the returned ViStatus, where a negative value is a failure and zero or a positive value a
 * success, while data comes back through pointers the caller owns. Formatted and raw calls on one
 * session share its buffers, so their order matters.
 */
#pragma once
// The C-style instrument I/O interface the driver is written against: the standard
// names, types, status codes and attribute numbers, so driver code reads like any
// other code written for this interface. Implemented by quenda_visa.

#include <stdarg.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Types ---------------------------------------------------------------------- */

typedef uint32_t ViUInt32;
typedef int32_t ViInt32;
typedef uint64_t ViUInt64;
typedef int64_t ViInt64;
typedef uint16_t ViUInt16;
typedef int16_t ViInt16;
typedef uint8_t ViUInt8;
typedef int8_t ViInt8;
typedef char ViChar;
typedef unsigned char ViByte;
typedef void* ViAddr;
typedef float ViReal32;
typedef double ViReal64;

// Sixteen bits wide, unlike a C++ bool. viGetAttribute writes through a void* that carries no
// size, so a flag must be fetched into a ViBoolean and not into a bool.
typedef ViUInt16 ViBoolean;
// Signed on purpose: callers separate failure from success by the sign alone, so this type must
// not become unsigned.
typedef ViInt32 ViStatus;
// Sessions and find lists share this one integer type, so viClose can take either, and the
// compiler does not notice when one is passed for the other. The kind is checked at run time and a
// mismatch gives VI_ERROR_INV_OBJECT.
typedef ViUInt32 ViObject;
typedef ViObject ViSession;
typedef ViObject ViFindList;
typedef ViUInt32 ViAttr;
typedef ViUInt32 ViAccessMode;
typedef ViUInt32 ViVersion;
// Attribute values are passed by value in 64 bits, wide enough for a pointer kept in
// VI_ATTR_USER_DATA as well as for the small numbers.
typedef ViUInt64 ViAttrState;
typedef ViUInt32 ViEventType;
typedef ViUInt32 ViEvent;
typedef ViUInt32 ViEventFilter;
typedef ViUInt32 ViJobId;
typedef ViStatus (*ViHndlr)(ViSession vi, ViEventType eventType, ViEvent event, ViAddr userHandle);

typedef ViUInt32* ViPUInt32;
typedef ViInt32* ViPInt32;
typedef ViUInt16* ViPUInt16;
typedef ViInt16* ViPInt16;
typedef ViByte* ViPByte;
typedef ViChar* ViPChar;
typedef ViBoolean* ViPBoolean;
typedef ViStatus* ViPStatus;
typedef ViSession* ViPSession;
typedef ViFindList* ViPFindList;
typedef ViReal64* ViPReal64;
typedef ViEventType* ViPEventType;
typedef ViEvent* ViPEvent;
typedef ViJobId* ViPJobId;

typedef ViChar* ViString;
// A type of its own is needed because "const ViString" would make the pointer constant and leave
// the characters writable.
typedef const ViChar* ViConstString;
typedef ViString ViRsrc;
typedef ViConstString ViConstRsrc;
typedef ViString ViKeyId;
typedef ViConstString ViConstKeyId;
typedef ViByte* ViBuf;
typedef const ViByte* ViConstBuf;
typedef ViByte* ViPBuf;

/* ---- General values ------------------------------------------------------------- */

#define VI_NULL 0
#define VI_TRUE 1
#define VI_FALSE 0
// Size a caller's array must have for viFindRsrc and viFindNext. An array parameter is only a
// pointer, so the compiler does not enforce it. Names are cut to 255 characters plus the
// terminating zero.
#define VI_FIND_BUFLEN 256

#define VI_NO_LOCK 0
// The two lock kinds are separate bits, so viOpen can test them with the mask 1 | 2 = 3. Asking
// for both at once is refused there as VI_ERROR_INV_ACC_MODE.
#define VI_EXCLUSIVE_LOCK 1
#define VI_SHARED_LOCK 2
// May be combined with one lock bit, for example 1 | 4 = 5.
#define VI_LOAD_CONFIG 4

#define VI_TMO_IMMEDIATE 0UL
// The largest ViUInt32, so it wins when viOpen takes the larger of two time-outs. Code that does
// arithmetic on a time-out has to treat it apart, as adding to it in 32 bits wraps around.
#define VI_TMO_INFINITE 0xFFFFFFFFUL

#define VI_INTF_GPIB 1
#define VI_INTF_VXI 2
#define VI_INTF_GPIB_VXI 3
#define VI_INTF_ASRL 4
#define VI_INTF_PXI 5
#define VI_INTF_TCPIP 6
#define VI_INTF_USB 7

#define VI_PROT_NORMAL 1
#define VI_PROT_FDC 2
#define VI_PROT_HS488 3
#define VI_PROT_4882_STRS 4

#define VI_ASRL_PAR_NONE 0
#define VI_ASRL_PAR_ODD 1
#define VI_ASRL_PAR_EVEN 2
#define VI_ASRL_PAR_MARK 3
#define VI_ASRL_PAR_SPACE 4

// Stop bits are counted in tenths so that one and a half fits an integer: 10, 15 and 20. A plain 1
// or 2 matches none of them.
#define VI_ASRL_STOP_ONE 10
#define VI_ASRL_STOP_ONE5 15
#define VI_ASRL_STOP_TWO 20

// The values are distinct bits, so a combination such as 1 | 2 = 3 stays unambiguous.
#define VI_ASRL_FLOW_NONE 0
#define VI_ASRL_FLOW_XON_XOFF 1
#define VI_ASRL_FLOW_RTS_CTS 2
#define VI_ASRL_FLOW_DTR_DSR 4

// A choice of one and not a mask: 3 means a break, not last bit together with termination
// character.
#define VI_ASRL_END_NONE 0
#define VI_ASRL_END_LAST_BIT 1
#define VI_ASRL_END_TERMCHAR 2
#define VI_ASRL_END_BREAK 3

#define VI_FLUSH_ON_ACCESS 1
#define VI_FLUSH_WHEN_FULL 2
#define VI_FLUSH_DISABLE 3

/* viFlush and viSetBuf masks */
#define VI_READ_BUF 1
// Each mask in this group is one bit, so a single viFlush call can name several buffers, for
// example 1 | 8 = 9 for the read buffer and discarding the write buffer.
#define VI_WRITE_BUF 2
#define VI_READ_BUF_DISCARD 4
#define VI_WRITE_BUF_DISCARD 8
#define VI_IO_IN_BUF 16
#define VI_IO_OUT_BUF 32
#define VI_IO_IN_BUF_DISCARD 64
#define VI_IO_OUT_BUF_DISCARD 128
// The serial names are the same bits as the general ones, so a switch cannot list both as separate
// cases.
#define VI_ASRL_IN_BUF VI_IO_IN_BUF
#define VI_ASRL_OUT_BUF VI_IO_OUT_BUF
#define VI_ASRL_IN_BUF_DISCARD VI_IO_IN_BUF_DISCARD
#define VI_ASRL_OUT_BUF_DISCARD VI_IO_OUT_BUF_DISCARD

/* ---- Status codes --------------------------------------------------------------- */

#define VI_SUCCESS ((ViStatus)0)
// Success codes other than VI_SUCCESS are positive, since 0x3FFF0002 has the sign bit clear. Test
// with "status < 0": comparing with VI_SUCCESS would take a full read or an empty queue for a
// failure.
#define VI_SUCCESS_EVENT_EN ((ViStatus)0x3FFF0002L)
#define VI_SUCCESS_EVENT_DIS ((ViStatus)0x3FFF0003L)
#define VI_SUCCESS_QUEUE_EMPTY ((ViStatus)0x3FFF0004L)
#define VI_SUCCESS_TERM_CHAR ((ViStatus)0x3FFF0005L)
// The read stopped because the caller's count was reached, so more bytes of the same message may
// still be waiting.
#define VI_SUCCESS_MAX_CNT ((ViStatus)0x3FFF0006L)
#define VI_SUCCESS_NESTED_SHARED ((ViStatus)0x3FFF0099L)
#define VI_SUCCESS_NESTED_EXCLUSIVE ((ViStatus)0x3FFF009AL)
#define VI_WARN_NULL_OBJECT ((ViStatus)0x3FFF0082L)
#define VI_WARN_NSUP_ATTR_STATE ((ViStatus)0x3FFF0084L)
#define VI_WARN_UNKNOWN_STATUS ((ViStatus)0x3FFF0085L)
#define VI_WARN_NSUP_BUF ((ViStatus)0x3FFF0088L)

// The cast matters where long has 64 bits: 0xBFFF0000L is then the positive number 3221159936, and
// turning it into ViStatus gives -1073807360. Without it, a comparison with a returned status
// would be false and the "below zero" test would fail.
#define VI_ERROR_SYSTEM_ERROR ((ViStatus)0xBFFF0000L)
// Given for an unknown handle and also for a handle of the wrong kind, such as an instrument
// session passed to viFindNext.
#define VI_ERROR_INV_OBJECT ((ViStatus)0xBFFF000EL)
#define VI_ERROR_RSRC_LOCKED ((ViStatus)0xBFFF000FL)
#define VI_ERROR_INV_EXPR ((ViStatus)0xBFFF0010L)
// Also the normal end of a viFindNext loop, where it means that the matches are used up.
#define VI_ERROR_RSRC_NFOUND ((ViStatus)0xBFFF0011L)
#define VI_ERROR_INV_RSRC_NAME ((ViStatus)0xBFFF0012L)
#define VI_ERROR_INV_ACC_MODE ((ViStatus)0xBFFF0013L)
#define VI_ERROR_TMO ((ViStatus)0xBFFF0015L)
#define VI_ERROR_CLOSING_FAILED ((ViStatus)0xBFFF0016L)
#define VI_ERROR_NSUP_ATTR ((ViStatus)0xBFFF001DL)
#define VI_ERROR_NSUP_ATTR_STATE ((ViStatus)0xBFFF001EL)
#define VI_ERROR_ATTR_READONLY ((ViStatus)0xBFFF001FL)
#define VI_ERROR_INV_LOCK_TYPE ((ViStatus)0xBFFF0020L)
#define VI_ERROR_INV_ACCESS_KEY ((ViStatus)0xBFFF0021L)
#define VI_ERROR_INV_EVENT ((ViStatus)0xBFFF0026L)
#define VI_ERROR_INV_MECH ((ViStatus)0xBFFF0027L)
#define VI_ERROR_NENABLED ((ViStatus)0xBFFF002FL)
#define VI_ERROR_RAW_WR_PROT_VIOL ((ViStatus)0xBFFF0034L)
#define VI_ERROR_RAW_RD_PROT_VIOL ((ViStatus)0xBFFF0035L)
#define VI_ERROR_INV_SETUP ((ViStatus)0xBFFF003AL)
#define VI_ERROR_ALLOC ((ViStatus)0xBFFF003CL)
#define VI_ERROR_INV_MASK ((ViStatus)0xBFFF003DL)
#define VI_ERROR_IO ((ViStatus)0xBFFF003EL)
#define VI_ERROR_INV_FMT ((ViStatus)0xBFFF003FL)
#define VI_ERROR_NSUP_FMT ((ViStatus)0xBFFF0041L)
#define VI_ERROR_NLISTENERS ((ViStatus)0xBFFF005FL)
#define VI_ERROR_NCIC ((ViStatus)0xBFFF0060L)
#define VI_ERROR_NSUP_OPER ((ViStatus)0xBFFF0067L)
#define VI_ERROR_ASRL_PARITY ((ViStatus)0xBFFF006AL)
#define VI_ERROR_ASRL_FRAMING ((ViStatus)0xBFFF006BL)
#define VI_ERROR_ASRL_OVERRUN ((ViStatus)0xBFFF006CL)
// A required pointer was null.
#define VI_ERROR_USER_BUF ((ViStatus)0xBFFF0071L)
#define VI_ERROR_INV_PARAMETER ((ViStatus)0xBFFF0078L)
#define VI_ERROR_INV_SIZE ((ViStatus)0xBFFF007BL)
#define VI_ERROR_NIMPL_OPER ((ViStatus)0xBFFF0081L)
#define VI_ERROR_INV_LENGTH ((ViStatus)0xBFFF0083L)
#define VI_ERROR_INV_MODE ((ViStatus)0xBFFF0091L)
#define VI_ERROR_SESN_NLOCKED ((ViStatus)0xBFFF009CL)
#define VI_ERROR_LIBRARY_NFOUND ((ViStatus)0xBFFF009EL)
#define VI_ERROR_INTF_NUM_NCONFIG ((ViStatus)0xBFFF00A5L)
#define VI_ERROR_CONN_LOST ((ViStatus)0xBFFF00A6L)

/* ---- Attributes ----------------------------------------------------------------- */
/* String-valued attributes have bit 31 set. */

#define VI_ATTR_RSRC_CLASS 0xBFFF0001UL
#define VI_ATTR_RSRC_NAME 0xBFFF0002UL
// Bit 31 is clear here, so viGetAttribute stores a number; for the string-valued ones it writes
// characters, and the caller must supply an array.
#define VI_ATTR_RSRC_IMPL_VERSION 0x3FFF0003UL
#define VI_ATTR_RSRC_LOCK_STATE 0x3FFF0004UL
#define VI_ATTR_MAX_QUEUE_LENGTH 0x3FFF0005UL
#define VI_ATTR_USER_DATA 0x3FFF0007UL
#define VI_ATTR_SEND_END_EN 0x3FFF0016UL
// Holds only the byte. Whether reads stop at it is decided elsewhere, by VI_ATTR_TERMCHAR_EN or,
// on serial lines, by VI_ASRL_END_TERMCHAR.
#define VI_ATTR_TERMCHAR 0x3FFF0018UL
#define VI_ATTR_TMO_VALUE 0x3FFF001AUL
#define VI_ATTR_IO_PROT 0x3FFF001CUL
#define VI_ATTR_ASRL_BAUD 0x3FFF0021UL
#define VI_ATTR_ASRL_DATA_BITS 0x3FFF0022UL
#define VI_ATTR_ASRL_PARITY 0x3FFF0023UL
#define VI_ATTR_ASRL_STOP_BITS 0x3FFF0024UL
#define VI_ATTR_ASRL_FLOW_CNTRL 0x3FFF0025UL
#define VI_ATTR_RD_BUF_OPER_MODE 0x3FFF002AUL
#define VI_ATTR_RD_BUF_SIZE 0x3FFF002BUL
#define VI_ATTR_WR_BUF_OPER_MODE 0x3FFF002DUL
#define VI_ATTR_WR_BUF_SIZE 0x3FFF002EUL
#define VI_ATTR_SUPPRESS_END_EN 0x3FFF0036UL
#define VI_ATTR_TERMCHAR_EN 0x3FFF0038UL
#define VI_ATTR_ASRL_AVAIL_NUM 0x3FFF00ACUL
#define VI_ATTR_ASRL_END_IN 0x3FFF00B3UL
#define VI_ATTR_ASRL_END_OUT 0x3FFF00B4UL
#define VI_ATTR_RM_SESSION 0x3FFF00C4UL
#define VI_ATTR_INTF_INST_NAME 0xBFFF00E9UL
#define VI_ATTR_INTF_TYPE 0x3FFF0171UL
#define VI_ATTR_GPIB_PRIMARY_ADDR 0x3FFF0172UL
#define VI_ATTR_GPIB_SECONDARY_ADDR 0x3FFF0173UL
#define VI_ATTR_INTF_NUM 0x3FFF0176UL
#define VI_ATTR_TCPIP_ADDR 0xBFFF0195UL
#define VI_ATTR_TCPIP_HOSTNAME 0xBFFF0196UL
#define VI_ATTR_TCPIP_PORT 0x3FFF0197UL
#define VI_ATTR_ASRL_BREAK_LEN 0x3FFF01BDUL

#define VI_ATTR_RSRC_MANF_NAME 0xBFFF0174UL

// Lies outside the range of real GPIB secondary addresses, which leaves 0 free to be an address.
#define VI_NO_SEC_ADDR 0xFFFF

/* ---- Events, locks, GPIB lines -------------------------------------------------- */

#define VI_EVENT_IO_COMPLETION 0x3FFF2009UL
#define VI_EVENT_TRIG 0xBFFF200AUL
#define VI_EVENT_SERVICE_REQ 0x3FFF200BUL
#define VI_EVENT_CLEAR 0x3FFF200DUL
#define VI_EVENT_EXCEPTION 0xBFFF200EUL
#define VI_EVENT_GPIB_CIC 0x3FFF2012UL
#define VI_EVENT_GPIB_TALK 0x3FFF2013UL
#define VI_EVENT_GPIB_LISTEN 0x3FFF2014UL
#define VI_EVENT_TCPIP_CONNECT 0x3FFF2036UL
#define VI_ALL_ENABLED_EVENTS 0x3FFF7FFFUL

// Mechanisms are bits, and VI_ALL_MECH sets all sixteen that fit the ViUInt16 parameter.
#define VI_QUEUE 1
#define VI_HNDLR 2
#define VI_SUSPEND_HNDLR 4
#define VI_ALL_MECH 0xFFFF

#define VI_GPIB_REN_DEASSERT 0
#define VI_GPIB_REN_ASSERT 1
#define VI_GPIB_REN_DEASSERT_GTL 2
#define VI_GPIB_REN_ASSERT_ADDRESS 3
#define VI_GPIB_REN_ASSERT_LLO 4
#define VI_GPIB_REN_ASSERT_ADDRESS_LLO 5
#define VI_GPIB_REN_ADDRESS_GTL 6

/* ---- Operations ----------------------------------------------------------------- */

ViStatus viOpenDefaultRM(ViSession* vi);
// The first match comes back in desc and the others through viFindNext. With three matches, retCnt
// is 3 and two further calls succeed.
ViStatus viFindRsrc(ViSession sesn, ViConstString expr, ViFindList* vi, ViUInt32* retCnt,
                    ViChar desc[VI_FIND_BUFLEN]);
ViStatus viFindNext(ViFindList vi, ViChar desc[VI_FIND_BUFLEN]);
// The timeout here bounds the opening and the wait for a lock; later reads and writes go by
// VI_ATTR_TMO_VALUE.
ViStatus viOpen(ViSession sesn, ViConstRsrc name, ViAccessMode mode, ViUInt32 timeout,
                ViSession* vi);
ViStatus viClose(ViObject vi);
ViStatus viSetAttribute(ViObject vi, ViAttr attrName, ViAttrState attrValue);
ViStatus viGetAttribute(ViObject vi, ViAttr attrName, void* attrValue);
ViStatus viStatusDesc(ViObject vi, ViStatus status, ViChar desc[256]);

ViStatus viRead(ViSession vi, ViBuf buf, ViUInt32 cnt, ViUInt32* retCnt);
ViStatus viWrite(ViSession vi, ViConstBuf buf, ViUInt32 cnt, ViUInt32* retCnt);
ViStatus viReadSTB(ViSession vi, ViUInt16* status);
ViStatus viClear(ViSession vi);

/* One read-ahead buffer per session serves viRead, viBufRead and viScanf alike, so
   bytes never overtake each other between them; VI_READ_BUF and VI_IO_IN_BUF flushes
   both empty it. Formatted I/O supports: viPrintf %d %i %u %o %x %X %c %s %f %e %g
   (flags, width, precision, h l ll L); viScanf %d %i %u %o %x %f %e %g %s %c %[set]
   %t %T %n and %* (widths bound %s, %[ and %t, which are otherwise unbounded as in C). */
ViStatus viSetBuf(ViSession vi, ViUInt16 mask, ViUInt32 size);
ViStatus viFlush(ViSession vi, ViUInt16 mask);
ViStatus viBufRead(ViSession vi, ViBuf buf, ViUInt32 cnt, ViUInt32* retCnt);
// Bytes may stay in the session's output buffer until viFlush or viClose sends them.
ViStatus viBufWrite(ViSession vi, ViConstBuf buf, ViUInt32 cnt, ViUInt32* retCnt);
ViStatus viPrintf(ViSession vi, ViConstString writeFmt, ...);
// After the call the value of params is indeterminate under the C rules: the caller may only call
// va_end on it.
ViStatus viVPrintf(ViSession vi, ViConstString writeFmt, va_list params);
ViStatus viScanf(ViSession vi, ViConstString readFmt, ...);
ViStatus viVScanf(ViSession vi, ViConstString readFmt, va_list params);
// The variable arguments serve both formats, those for writeFmt first and those for readFmt after
// them.
ViStatus viQueryf(ViSession vi, ViConstString writeFmt, ViConstString readFmt, ...);
ViStatus viVQueryf(ViSession vi, ViConstString writeFmt, ViConstString readFmt,
                   va_list params);

/* Resource names, locks and events. No events are ever raised by our backends, so
   none can be enabled; disabling and discarding succeed with the "already" statuses. */
ViStatus viParseRsrc(ViSession rmSesn, ViConstRsrc rsrcName, ViUInt16* intfType, ViUInt16* intfNum);
ViStatus viParseRsrcEx(ViSession rmSesn, ViConstRsrc rsrcName, ViUInt16* intfType, ViUInt16* intfNum,
                       ViChar rsrcClass[VI_FIND_BUFLEN], ViChar expandedUnaliasedName[VI_FIND_BUFLEN],
                       ViChar aliasIfExists[VI_FIND_BUFLEN]);
ViStatus viLock(ViSession vi, ViAccessMode lockType, ViUInt32 timeout, ViConstKeyId requestedKey,
                ViChar accessKey[256]);
ViStatus viUnlock(ViSession vi);
ViStatus viEnableEvent(ViSession vi, ViEventType eventType, ViUInt16 mechanism, ViEventFilter context);
ViStatus viDisableEvent(ViSession vi, ViEventType eventType, ViUInt16 mechanism);
ViStatus viDiscardEvents(ViSession vi, ViEventType eventType, ViUInt16 mechanism);
ViStatus viWaitOnEvent(ViSession vi, ViEventType inEventType, ViUInt32 timeout, ViEventType* outEventType,
                       ViEvent* outContext);
ViStatus viInstallHandler(ViSession vi, ViEventType eventType, ViHndlr handler, ViAddr userHandle);
ViStatus viUninstallHandler(ViSession vi, ViEventType eventType, ViHndlr handler, ViAddr userHandle);

/* Operations a message-based client may call that our backends have no means for:
   each checks its session and answers VI_ERROR_NSUP_OPER (a forwarded library that has
   the operation, except the asynchronous ones, answers itself). */
ViStatus viGpibControlREN(ViSession vi, ViUInt16 mode);
ViStatus viGpibControlATN(ViSession vi, ViUInt16 mode);
ViStatus viGpibCommand(ViSession vi, ViConstBuf cmd, ViUInt32 cnt, ViUInt32* retCnt);
ViStatus viGpibPassControl(ViSession vi, ViUInt16 primAddr, ViUInt16 secAddr);
ViStatus viGpibSendIFC(ViSession vi);
ViStatus viAssertTrigger(ViSession vi, ViUInt16 protocol);
ViStatus viReadAsync(ViSession vi, ViBuf buf, ViUInt32 cnt, ViJobId* jobId);
ViStatus viWriteAsync(ViSession vi, ViConstBuf buf, ViUInt32 cnt, ViJobId* jobId);
ViStatus viTerminate(ViObject vi, ViUInt16 degree, ViJobId jobId);
ViStatus viReadToFile(ViSession vi, ViConstString filename, ViUInt32 cnt, ViUInt32* retCnt);
ViStatus viWriteFromFile(ViSession vi, ViConstString filename, ViUInt32 cnt, ViUInt32* retCnt);

#ifdef __cplusplus
}
#endif
