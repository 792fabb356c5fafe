/*
 * Reads and writes session attributes through one table that gives each id its width, the sessions
 * it applies to and whether it can be written. A read checks the table, fetches the value from the
 * session, the lock table or the backend, and narrows it to the listed width. A write first
 * compares with the current value, then validates, and line or termination settings must be
 * accepted by the backend before the session records them. Accepted changes end in RulesChanged.
 * Destroying an instrument session also releases its resource locks.
 */
#include "visa/session.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "visa/resource_locks.h"

namespace visa {

namespace {

// Which objects an attribute belongs to.
enum Scope : unsigned { kAny = 1, kInstr = 2, kSerial = 4, kGpib = 8, kTcp = 16 };

// Decides how many bytes a read writes to the caller's buffer, which arrives as a bare pointer
// without a size.
enum class Width { U8, U16, I16, U32, U64, Str };

struct AttrInfo {
  ViAttr id;
  Width width;
  unsigned scope;
  bool read_only;
};

// Row order is free, as lookups go through kAttrIndex. A new numeric row also needs a case in
// NumericValue unless GetAttribute handles it itself, and a writable one needs a case in
// SetAttributeValue; otherwise it is reported as unsupported.
constexpr AttrInfo kAttrs[] = {
    {VI_ATTR_TMO_VALUE, Width::U32, kAny, false},
    {VI_ATTR_USER_DATA, Width::U64, kAny, false},
    {VI_ATTR_RSRC_NAME, Width::Str, kInstr, true},
    {VI_ATTR_RSRC_CLASS, Width::Str, kInstr, true},
    {VI_ATTR_RSRC_IMPL_VERSION, Width::U32, kAny, true},
    {VI_ATTR_RSRC_MANF_NAME, Width::Str, kAny, true},
    {VI_ATTR_RSRC_LOCK_STATE, Width::U32, kAny, true},
    {VI_ATTR_RM_SESSION, Width::U32, kInstr, true},
    {VI_ATTR_INTF_TYPE, Width::U16, kInstr, true},
    {VI_ATTR_INTF_NUM, Width::U16, kInstr, true},
    {VI_ATTR_INTF_INST_NAME, Width::Str, kInstr, true},
    {VI_ATTR_MAX_QUEUE_LENGTH, Width::U32, kInstr, false},
    {VI_ATTR_TERMCHAR, Width::U8, kInstr, false},
    {VI_ATTR_TERMCHAR_EN, Width::U16, kInstr, false},
    {VI_ATTR_SEND_END_EN, Width::U16, kInstr, false},
    {VI_ATTR_SUPPRESS_END_EN, Width::U16, kInstr, false},
    {VI_ATTR_RD_BUF_OPER_MODE, Width::U16, kInstr, false},
    {VI_ATTR_WR_BUF_OPER_MODE, Width::U16, kInstr, false},
    {VI_ATTR_RD_BUF_SIZE, Width::U32, kInstr, true},
    {VI_ATTR_WR_BUF_SIZE, Width::U32, kInstr, true},
    {VI_ATTR_IO_PROT, Width::U16, kInstr, false},
    {VI_ATTR_ASRL_BAUD, Width::U32, kSerial, false},
    {VI_ATTR_ASRL_DATA_BITS, Width::U16, kSerial, false},
    {VI_ATTR_ASRL_PARITY, Width::U16, kSerial, false},
    {VI_ATTR_ASRL_STOP_BITS, Width::U16, kSerial, false},
    {VI_ATTR_ASRL_FLOW_CNTRL, Width::U16, kSerial, false},
    {VI_ATTR_ASRL_END_IN, Width::U16, kSerial, false},
    {VI_ATTR_ASRL_END_OUT, Width::U16, kSerial, false},
    {VI_ATTR_ASRL_BREAK_LEN, Width::I16, kSerial, false},
    {VI_ATTR_ASRL_AVAIL_NUM, Width::U32, kSerial, true},
    {VI_ATTR_GPIB_PRIMARY_ADDR, Width::U16, kGpib, true},
    {VI_ATTR_GPIB_SECONDARY_ADDR, Width::U16, kGpib, true},
    {VI_ATTR_TCPIP_ADDR, Width::Str, kTcp, true},
    {VI_ATTR_TCPIP_HOSTNAME, Width::Str, kTcp, true},
    {VI_ATTR_TCPIP_PORT, Width::U16, kTcp, true},
};

// Every id differs from the others in its low nine bits, so these index a table: the
// driver sets and reads attributes around every reply.
constexpr ViAttr kIndexMask = 0x1FF;
// Built at compile time. Positions are shifted by one so that 0 can mean an empty slot: the first
// row, the timeout, is stored as 1. The byte-sized entries limit the table to 255 rows.
constexpr auto kAttrIndex = [] {
  std::array<std::uint8_t, kIndexMask + 1> index{};  // position in kAttrs + 1; 0: none
  for (std::size_t i = 0; i < std::size(kAttrs); ++i) {
    std::uint8_t& entry = index[kAttrs[i].id & kIndexMask];
    if (entry != 0) throw "two attribute ids share their low bits";  // stops the build
    entry = static_cast<std::uint8_t>(i + 1);
  }
  return index;
}();

const AttrInfo* Find(ViAttr id) {
  const unsigned i = kAttrIndex[id & kIndexMask];
  // The full id is compared as well, because an unknown id can share its low nine bits with a
  // listed one.
  return i != 0 && kAttrs[i - 1].id == id ? &kAttrs[i - 1] : nullptr;
}

inline bool Applies(const AttrInfo& a, const Session& s) {
  // Rows marked kAny are settled here: a find list takes only the user data, other sessions take
  // them all. The remaining rows need an instrument, and the interface-specific ones a matching
  // interface.
  if (a.scope & kAny) return s.kind != Session::Kind::FindList || a.id == VI_ATTR_USER_DATA;
  if (s.kind != Session::Kind::Instrument) return false;
  if (a.scope & kInstr) return true;
  switch (s.name.intf) {
    case Interface::Serial: return (a.scope & kSerial) != 0;
    case Interface::Gpib: return (a.scope & kGpib) != 0;
    case Interface::TcpSocket: return (a.scope & kTcp) != 0;
  }
  return false;
}

void PutString(void* out, const std::string& s) {
  // The caller's buffer needs up to 256 bytes. A text of 300 characters is cut to 255, with the
  // terminator at index 255.
  const std::size_t n = std::min<std::size_t>(s.size(), 255);
  std::memcpy(out, s.data(), n);
  static_cast<char*>(out)[n] = '\0';
}

template <typename T>
void Put(void* out, T v) {
  // Copying bytes makes no demand on the alignment of the caller's pointer.
  std::memcpy(out, &v, sizeof v);
}

// Keeps the low bits of `v` that fit the width. GetAttribute answers strings before coming here,
// so that case only completes the switch.
ViStatus Store(Width w, void* out, ViUInt64 v) {
  switch (w) {
    case Width::U8: Put(out, static_cast<ViUInt8>(v)); break;
    case Width::U16: Put(out, static_cast<ViUInt16>(v)); break;
    case Width::I16: Put(out, static_cast<ViInt16>(v)); break;
    case Width::U32: Put(out, static_cast<ViUInt32>(v)); break;
    case Width::U64: Put(out, v); break;
    case Width::Str: return VI_ERROR_NSUP_ATTR;
  }
  return VI_SUCCESS;
}

ViStatus SetSerial(Session& s, ViAttr attr, ViAttrState v) {
  // Work on a copy: a refused value or a failing backend leaves the session's recorded settings as
  // they were.
  SerialSettings next = s.attr.serial;
  switch (attr) {
    case VI_ATTR_ASRL_BAUD:
      // The range is checked before the cast, since 4294976896 would otherwise be cut to 9600 and
      // accepted.
      if (v == 0 || v > 0xFFFFFFFFull) return VI_ERROR_NSUP_ATTR_STATE;
      next.baud = static_cast<ViUInt32>(v);
      break;
    case VI_ATTR_ASRL_DATA_BITS:
      if (v < 5 || v > 8) return VI_ERROR_NSUP_ATTR_STATE;
      next.data_bits = static_cast<ViUInt16>(v);
      break;
    case VI_ATTR_ASRL_PARITY:
      if (v > VI_ASRL_PAR_SPACE) return VI_ERROR_NSUP_ATTR_STATE;
      next.parity = static_cast<ViUInt16>(v);
      break;
    case VI_ATTR_ASRL_STOP_BITS:
      // One and a half stop bits pass here, but the termios backend refuses them with the same
      // status, so the final word is the backend's.
      if (v != VI_ASRL_STOP_ONE && v != VI_ASRL_STOP_ONE5 && v != VI_ASRL_STOP_TWO) return VI_ERROR_NSUP_ATTR_STATE;
      next.stop_bits = static_cast<ViUInt16>(v);
      break;
    case VI_ATTR_ASRL_FLOW_CNTRL:
      // Flags may be combined, and 0 means no flow control; a bit outside the three is refused.
      if (v & ~static_cast<ViAttrState>(VI_ASRL_FLOW_XON_XOFF | VI_ASRL_FLOW_RTS_CTS | VI_ASRL_FLOW_DTR_DSR))
        return VI_ERROR_NSUP_ATTR_STATE;
      next.flow = static_cast<ViUInt16>(v);
      break;
  }
  // The backend receives the complete settings, not just the changed field, so it judges the
  // combination.
  const ViStatus st = s.backend->ConfigureSerial(next);
  if (st < 0) return st;
  s.attr.serial = next;
  return VI_SUCCESS;
}

bool IsBool(ViAttrState v) { return v == VI_TRUE || v == VI_FALSE; }

// The value of a number attribute the session knows without asking its backend.
bool NumericValue(const Session& s, ViAttr attr, ViUInt64* value) {
  // SetAttribute compares this result with the requested value at full 64-bit width, so each
  // writable attribute must be returned in the form in which callers pass it. On false, `*value`
  // is left untouched.
  const Attributes& at = s.attr;
  ViUInt64 v = 0;
  switch (attr) {
    case VI_ATTR_TMO_VALUE: v = at.tmo_ms; break;
    case VI_ATTR_USER_DATA: v = at.user_data; break;
    case VI_ATTR_RSRC_IMPL_VERSION: v = 0x00100000; break;
    case VI_ATTR_RSRC_LOCK_STATE:
      // Locks are filed under the canonical name, so differently spelled names of one resource
      // give the same answer. Sessions that are not instruments report no lock.
      v = s.kind == Session::Kind::Instrument ? ResourceLocks::Instance().State(s.name.Canonical(), s.id) : VI_NO_LOCK;
      break;
    case VI_ATTR_RM_SESSION: v = s.rm; break;
    case VI_ATTR_INTF_TYPE: v = IntfType(s.name.intf); break;
    case VI_ATTR_INTF_NUM: v = s.name.board; break;
    case VI_ATTR_MAX_QUEUE_LENGTH: v = at.max_queue; break;
    case VI_ATTR_TERMCHAR: v = at.termchar; break;
    case VI_ATTR_TERMCHAR_EN: v = at.termchar_en; break;
    case VI_ATTR_SEND_END_EN: v = at.send_end_en; break;
    case VI_ATTR_SUPPRESS_END_EN: v = at.suppress_end_en; break;
    case VI_ATTR_RD_BUF_OPER_MODE: v = at.rd_buf_mode; break;
    case VI_ATTR_WR_BUF_OPER_MODE: v = at.wr_buf_mode; break;
    case VI_ATTR_RD_BUF_SIZE: v = s.input.capacity(); break;
    case VI_ATTR_WR_BUF_SIZE: v = s.output_capacity; break;
    case VI_ATTR_IO_PROT: v = at.io_prot; break;
    case VI_ATTR_ASRL_BAUD: v = at.serial.baud; break;
    case VI_ATTR_ASRL_DATA_BITS: v = at.serial.data_bits; break;
    case VI_ATTR_ASRL_PARITY: v = at.serial.parity; break;
    case VI_ATTR_ASRL_STOP_BITS: v = at.serial.stop_bits; break;
    case VI_ATTR_ASRL_FLOW_CNTRL: v = at.serial.flow; break;
    case VI_ATTR_ASRL_END_IN: v = at.end_in; break;
    case VI_ATTR_ASRL_END_OUT: v = at.end_out; break;
    // Going through the signed 64-bit type keeps the sign, so a negative length would compare
    // equal to the same negative request.
    case VI_ATTR_ASRL_BREAK_LEN: v = static_cast<ViUInt64>(static_cast<ViInt64>(at.break_len_ms)); break;
    case VI_ATTR_GPIB_PRIMARY_ADDR: v = s.name.primary; break;
    // Secondary address 0 is valid, so a missing one needs its own marker.
    case VI_ATTR_GPIB_SECONDARY_ADDR: v = s.name.secondary ? *s.name.secondary : VI_NO_SEC_ADDR; break;
    case VI_ATTR_TCPIP_PORT: v = s.name.port; break;
    default: return false;
  }
  *value = v;
  return true;
}

ViStatus SetAttributeValue(Session& s, ViAttr attr, ViAttrState v);

}  // namespace

Session::~Session() {
  // The id must still be the one the locks were taken with, as Release finds them by it.
  if (kind == Kind::Instrument) ResourceLocks::Instance().Release(id);
}

ViUInt16 IntfType(Interface i) {
  switch (i) {
    case Interface::Serial: return VI_INTF_ASRL;
    case Interface::Gpib: return VI_INTF_GPIB;
    case Interface::TcpSocket: return VI_INTF_TCPIP;
  }
  return 0;
}

ViStatus GetAttribute(Session& s, ViAttr attr, void* value) {
  const AttrInfo* a = Find(attr);
  // Support is checked before the buffer, so an unsupported attribute gives VI_ERROR_NSUP_ATTR
  // even with a null pointer.
  if (!a || !Applies(*a, s)) return VI_ERROR_NSUP_ATTR;
  if (!value) return VI_ERROR_USER_BUF;
  if (a->width == Width::Str) {
    switch (attr) {
      case VI_ATTR_RSRC_NAME: PutString(value, s.name.Canonical()); return VI_SUCCESS;
      case VI_ATTR_RSRC_MANF_NAME: PutString(value, "QUENDA"); return VI_SUCCESS;
      case VI_ATTR_RSRC_CLASS: PutString(value, s.name.intf == Interface::TcpSocket ? "SOCKET" : "INSTR"); return VI_SUCCESS;
      case VI_ATTR_INTF_INST_NAME: PutString(value, s.name.InterfaceName()); return VI_SUCCESS;
      case VI_ATTR_TCPIP_ADDR:
      // Both attributes return the host text held in the resource name; no address lookup happens
      // here.
      case VI_ATTR_TCPIP_HOSTNAME: PutString(value, s.name.host); return VI_SUCCESS;
      default: return VI_ERROR_NSUP_ATTR;
    }
  }
  ViUInt64 v = 0;
  if (attr == VI_ATTR_ASRL_AVAIL_NUM) {
    std::size_t waiting = 0;
    const ViStatus st = s.backend->BytesWaiting(&waiting);
    // A backend that cannot count its waiting bytes does not fail the read; other errors do.
    if (st < 0 && st != VI_ERROR_NSUP_OPER) return st;
    // Bytes already moved into the session's buffer still count as available: 12 waiting and 30
    // buffered give 42. The cap prevents a larger sum from wrapping when stored as 32 bits.
    v = std::min<ViUInt64>(waiting + s.input.size(), 0xFFFFFFFFu);
  } else if (!NumericValue(s, attr, &v)) {
    return VI_ERROR_NSUP_ATTR;
  }
  return Store(a->width, value, v);
}

ViStatus SetAttribute(Session& s, ViAttr attr, ViAttrState v) {
  const AttrInfo* a = Find(attr);
  if (!a || !Applies(*a, s)) return VI_ERROR_NSUP_ATTR;
  if (a->read_only) return VI_ERROR_ATTR_READONLY;
  // A value set again, as the driver does around every reply: nothing for the backend,
  // no rules to work out.
  if (ViUInt64 now = 0; NumericValue(s, attr, &now) && now == v) return VI_SUCCESS;
  const ViStatus st = SetAttributeValue(s, attr, v);
  // Called after the new value is in place, and not after a refusal or an unchanged value, so
  // whatever the session derives from its attributes is renewed just when needed.
  if (st >= VI_SUCCESS) s.RulesChanged();
  return st;
}

namespace {

// A writable attribute of `s`, to a value it does not have yet.
ViStatus SetAttributeValue(Session& s, ViAttr attr, ViAttrState v) {
  Attributes& at = s.attr;
  switch (attr) {
    case VI_ATTR_TMO_VALUE:
      // Both 0 and 0xFFFFFFFF are accepted; 4294967296 is refused, as the cast would turn it into
      // 0.
      if (v > 0xFFFFFFFFull) return VI_ERROR_NSUP_ATTR_STATE;
      at.tmo_ms = static_cast<ViUInt32>(v);
      return VI_SUCCESS;
    case VI_ATTR_USER_DATA: at.user_data = v; return VI_SUCCESS;
    case VI_ATTR_MAX_QUEUE_LENGTH:
      if (v == 0 || v > 0xFFFFFFFFull) return VI_ERROR_NSUP_ATTR_STATE;
      at.max_queue = static_cast<ViUInt32>(v);
      return VI_SUCCESS;
    case VI_ATTR_TERMCHAR:
    case VI_ATTR_TERMCHAR_EN: {
      if (attr == VI_ATTR_TERMCHAR ? v > 0xFF : !IsBool(v)) return VI_ERROR_NSUP_ATTR_STATE;
      // The backend takes the switch and the character as a pair, so the half not being set comes
      // from the session. Setting character 10 while termination is off passes (false, 10). Both
      // are recorded only once the backend agrees.
      const bool en = attr == VI_ATTR_TERMCHAR_EN ? v != 0 : at.termchar_en;
      const ViUInt8 ch = attr == VI_ATTR_TERMCHAR ? static_cast<ViUInt8>(v) : at.termchar;
      const ViStatus st = s.backend->ConfigureTermination(en, ch);
      if (st < 0) return st;
      at.termchar_en = en;
      at.termchar = ch;
      return VI_SUCCESS;
    }
    case VI_ATTR_SEND_END_EN:
    case VI_ATTR_SUPPRESS_END_EN:
      if (!IsBool(v)) return VI_ERROR_NSUP_ATTR_STATE;
      (attr == VI_ATTR_SEND_END_EN ? at.send_end_en : at.suppress_end_en) = v != 0;
      return VI_SUCCESS;
    case VI_ATTR_RD_BUF_OPER_MODE:
      if (v != VI_FLUSH_ON_ACCESS && v != VI_FLUSH_DISABLE) return VI_ERROR_NSUP_ATTR_STATE;
      at.rd_buf_mode = static_cast<ViUInt16>(v);
      return VI_SUCCESS;
    case VI_ATTR_WR_BUF_OPER_MODE:
      // The second choice differs from the read buffer's: writes may wait until the buffer is
      // full, but cannot be set to VI_FLUSH_DISABLE.
      if (v != VI_FLUSH_ON_ACCESS && v != VI_FLUSH_WHEN_FULL) return VI_ERROR_NSUP_ATTR_STATE;
      at.wr_buf_mode = static_cast<ViUInt16>(v);
      return VI_SUCCESS;
    case VI_ATTR_IO_PROT:
      if (v != VI_PROT_NORMAL && v != VI_PROT_4882_STRS) return VI_ERROR_NSUP_ATTR_STATE;
      at.io_prot = static_cast<ViUInt16>(v);
      return VI_SUCCESS;
    case VI_ATTR_ASRL_END_IN:
      if (v > VI_ASRL_END_TERMCHAR) return VI_ERROR_NSUP_ATTR_STATE;
      at.end_in = static_cast<ViUInt16>(v);
      return VI_SUCCESS;
    case VI_ATTR_ASRL_END_OUT:
      // Output allows a break as its end marker, which input does not, so the two attributes need
      // separate checks.
      if (v != VI_ASRL_END_NONE && v != VI_ASRL_END_TERMCHAR && v != VI_ASRL_END_BREAK) return VI_ERROR_NSUP_ATTR_STATE;
      at.end_out = static_cast<ViUInt16>(v);
      return VI_SUCCESS;
    case VI_ATTR_ASRL_BREAK_LEN: {
      // The signed view makes a negative request, which arrives as a huge unsigned number, fail
      // the lower bound: all bits set reads as -1.
      const auto ms = static_cast<ViInt64>(v);
      if (ms < 1 || ms > 500) return VI_ERROR_NSUP_ATTR_STATE;
      at.break_len_ms = static_cast<ViInt16>(ms);
      return VI_SUCCESS;
    }
    case VI_ATTR_ASRL_BAUD:
    case VI_ATTR_ASRL_DATA_BITS:
    case VI_ATTR_ASRL_PARITY:
    case VI_ATTR_ASRL_STOP_BITS:
    case VI_ATTR_ASRL_FLOW_CNTRL:
      // These share one path because each change reconfigures the whole line.
      return SetSerial(s, attr, v);
    default:
      return VI_ERROR_NSUP_ATTR;
  }
}

}  // namespace

}  // namespace visa
