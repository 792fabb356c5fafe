#include "visa/status_desc.h"

#include <cstdio>
#include <cstring>

namespace visa {
namespace {

// The text points at a string literal, which lives as long as the program, so nothing here is
// owned or freed.
struct StatusEntry {
  ViStatus status;
  const char* text;
};

constexpr StatusEntry kStatusTexts[] = {
    {VI_SUCCESS, "Operation completed successfully."},
    {VI_SUCCESS_EVENT_EN, "Specified event is already enabled."},
    {VI_SUCCESS_EVENT_DIS, "Specified event is already disabled."},
    {VI_SUCCESS_QUEUE_EMPTY, "Operation completed successfully, but the queue was empty."},
    {VI_SUCCESS_TERM_CHAR, "The specified termination character was read."},
    {VI_SUCCESS_MAX_CNT, "The number of bytes read is equal to the input count."},
    {VI_SUCCESS_NESTED_SHARED, "Operation completed successfully, and this session has nested shared locks."},
    {VI_SUCCESS_NESTED_EXCLUSIVE, "Operation completed successfully, and this session has nested exclusive locks."},
    {VI_WARN_NULL_OBJECT, "The specified object reference is uninitialized."},
    {VI_WARN_NSUP_ATTR_STATE, "Although the attribute state is valid, it is not supported by this implementation."},
    {VI_WARN_UNKNOWN_STATUS, "The status code passed to the operation could not be interpreted."},
    {VI_WARN_NSUP_BUF, "The specified buffer is not supported."},
    {VI_ERROR_SYSTEM_ERROR, "Unknown system error (miscellaneous error)."},
    {VI_ERROR_INV_OBJECT, "The given session or object reference is invalid."},
    {VI_ERROR_RSRC_LOCKED, "Specified type of lock cannot be obtained, or specified operation cannot be performed, because the resource is locked."},
    {VI_ERROR_INV_EXPR, "Invalid expression specified for search."},
    {VI_ERROR_RSRC_NFOUND, "Insufficient location information or the device or resource is not present in the system."},
    {VI_ERROR_INV_RSRC_NAME, "Invalid resource reference specified. Parsing error."},
    {VI_ERROR_INV_ACC_MODE, "Invalid access mode."},
    {VI_ERROR_TMO, "Timeout expired before operation completed."},
    {VI_ERROR_CLOSING_FAILED, "Unable to deallocate the previously allocated data structures corresponding to this session or object reference."},
    {VI_ERROR_NSUP_ATTR, "The specified attribute is not defined or supported by the referenced session, event, or find list."},
    {VI_ERROR_NSUP_ATTR_STATE, "The specified state of the attribute is not valid, or is not supported as defined by the session, event, or find list."},
    {VI_ERROR_ATTR_READONLY, "The specified attribute is Read Only."},
    {VI_ERROR_INV_LOCK_TYPE, "The specified type of lock is not supported by this resource."},
    {VI_ERROR_INV_ACCESS_KEY, "The access key to the resource associated with this session is invalid."},
    {VI_ERROR_INV_EVENT, "Specified event type is not supported by the resource."},
    {VI_ERROR_INV_MECH, "Invalid mechanism specified."},
    {VI_ERROR_NENABLED, "The session must be enabled for events of the specified type in order to receive them."},
    {VI_ERROR_RAW_WR_PROT_VIOL, "Violation of raw write protocol occurred during transfer."},
    {VI_ERROR_RAW_RD_PROT_VIOL, "Violation of raw read protocol occurred during transfer."},
    {VI_ERROR_INV_SETUP, "Unable to start operation because setup is invalid (due to attributes being set to an inconsistent state)."},
    {VI_ERROR_ALLOC, "Insufficient system resources to perform necessary memory allocation."},
    {VI_ERROR_INV_MASK, "Invalid buffer mask specified."},
    {VI_ERROR_IO, "Could not perform operation because of I/O error."},
    {VI_ERROR_INV_FMT, "A format specifier in the format string is invalid."},
    {VI_ERROR_NSUP_FMT, "A format specifier in the format string is not supported."},
    {VI_ERROR_NLISTENERS, "No Listeners condition is detected (both NRFD and NDAC are deasserted)."},
    {VI_ERROR_NCIC, "The interface associated with this session is not currently the controller in charge."},
    {VI_ERROR_NSUP_OPER, "The given session or object reference does not support this operation."},
    {VI_ERROR_ASRL_PARITY, "A parity error occurred during transfer."},
    {VI_ERROR_ASRL_FRAMING, "A framing error occurred during transfer."},
    {VI_ERROR_ASRL_OVERRUN, "An overrun error occurred during transfer. A character was not read from the hardware before the next character arrived."},
    {VI_ERROR_USER_BUF, "A specified user buffer is not valid or cannot be accessed for the required size."},
    {VI_ERROR_INV_PARAMETER, "The value of some parameter (which parameter is not known) is invalid."},
    {VI_ERROR_INV_SIZE, "Invalid size of window specified."},
    {VI_ERROR_NIMPL_OPER, "The given operation is not implemented."},
    {VI_ERROR_INV_LENGTH, "Invalid length specified."},
    {VI_ERROR_INV_MODE, "The specified mode is invalid."},
    {VI_ERROR_SESN_NLOCKED, "The current session did not have any lock on the resource."},
    {VI_ERROR_LIBRARY_NFOUND, "A code library required by VISA could not be located or loaded."},
    {VI_ERROR_INTF_NUM_NCONFIG, "The interface type is valid but the specified interface number is not configured."},
    {VI_ERROR_CONN_LOST, "The connection for the given session has been lost."},
};

// The default state, VI_SUCCESS with an empty text, means that nothing is noted: asking for the
// detail of VI_SUCCESS then gives an empty string like any status that does not match.
struct Detail {
  ViStatus status = VI_SUCCESS;
  std::string text;
};
thread_local Detail t_detail;

}  // namespace

[[gnu::tls_model("initial-exec")]] constinit thread_local bool t_failure_noted = false;

std::string StatusText(ViStatus status) {
  for (const auto& e : kStatusTexts) {
    if (e.status == status) return e.text;
  }
  char buf[64];
  // The cast shows a negative status as its bit pattern, so -1 reads 0xFFFFFFFF. The text comes to
  // 26 characters and fits the buffer with room to spare.
  std::snprintf(buf, sizeof buf, "Unknown status 0x%08X.", static_cast<unsigned>(status));
  return buf;
}

// Replaces whatever this thread noted before; there is no history. The flag is set even when the
// detail is empty, so it tells that a failure was noted, not that there is text for it.
void SetFailureDetail(ViStatus status, std::string detail) {
  t_detail.status = status;
  t_detail.text = std::move(detail);
  t_failure_noted = true;
}

// Resets the detail and the flag together, so that neither speaks of a failure the other has
// forgotten.
void ForgetNotedFailureDetail() {
  t_detail = Detail{};
  t_failure_noted = false;
}

// The status must match, which keeps the detail of one failure off the text of a different one. A
// later failure with the same status still matches, until the detail is replaced or forgotten.
std::string FailureDetail(ViStatus status) {
  return t_detail.status == status ? t_detail.text : std::string();
}

// The caller must provide 256 writable bytes: the array size in the parameter is not checked,
// since it is passed as a plain pointer.
void DescribeStatus(ViStatus status, char desc[256]) {
  std::string text = StatusText(status);
  const std::string detail = FailureDetail(status);
  if (!detail.empty()) text += " " + detail;
  // One byte is kept for the terminator. A text of 300 bytes is cut to 255 with the zero in
  // desc[255]; the 33 bytes of the success text put it in desc[33], and the bytes after it are
  // left as they were.
  const std::size_t n = text.size() < 255 ? text.size() : 255;
  std::memcpy(desc, text.data(), n);
  desc[n] = '\0';
}

}  // namespace visa
