#include "visa/read_ahead.h"

#include "visa/forward_table.h"
#include "visa/session.h"
#include "visa/session_table.h"
#include "visa/status_desc.h"

namespace visa {

ViStatus ParseReadAhead(ViSession vi, ReadAheadParser parse, void* context) {
  if (IsForwarded(vi)) return VI_ERROR_NSUP_OPER;
  ForgetFailureDetail();
  return SessionTable::Instance().With(vi, [parse, context](Session& s) QUENDA_VISA_INLINE {
    if (s.kind != Session::Kind::Instrument) return VI_ERROR_INV_OBJECT;
    InputBuffer& in = s.input;
    const std::size_t end = in.NextEnd();
    ReadAhead bytes;
    bytes.data = in.data();
    bytes.held = in.size();
    bytes.size = end == InputBuffer::kNoEnd ? bytes.held : end;
    bytes.rules = &s.Rules();
    bytes.intf = s.name.intf;
    bytes.timeout_ms = s.attr.tmo_ms;
    const std::size_t taken = parse(context, bytes);
    if (taken > 0) in.Consume(taken <= bytes.size ? taken : bytes.size);
    return VI_SUCCESS;
  });
}

}  // namespace visa
