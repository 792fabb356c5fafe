/*
 * Turns the status of a failed analyzer call into a sentence for the operator. StatusWords picks
 * the sentence by VISA error code, WithReason sets it under a fixed first line, and CheckLinkAfter
 * gives the same cable advice for an event the caller describes.
 */
#include "measure/status_words.h"

namespace measure {

namespace {

// Written without capital or full stop, because it follows a colon and may be continued; each user
// adds the ending.
constexpr const char* kCheckLink = "check the cable and the analyzer's interface settings";

}  // namespace

std::string CheckLinkAfter(const std::string& what) { return what + ": " + kCheckLink + "."; }

std::string StatusWords(ViStatus status, const std::string& otherwise) {
  // A std::string copy, since two character literals cannot be joined with +.
  const std::string check = kCheckLink;
  switch (status) {
    case VI_ERROR_TMO:
      return "The analyzer did not answer in time (time-out): " + check + ".";
    case VI_ERROR_CONN_LOST:
      return "The connection to the analyzer was lost: " + check + ".";
    case VI_ERROR_RSRC_NFOUND:
    case VI_ERROR_INV_RSRC_NAME:
    case VI_ERROR_INTF_NUM_NCONFIG:
      return "No such resource: the interface chosen on the start page does not exist here.";
    case VI_ERROR_RSRC_LOCKED:
      return "The interface is in use by another program: close it and connect again.";
    case VI_ERROR_IO:
    case VI_ERROR_ASRL_PARITY:
    case VI_ERROR_ASRL_FRAMING:
    case VI_ERROR_ASRL_OVERRUN:
      return "The transfer was garbled: " + check + " (baud rate, flow control).";
    case VI_ERROR_LIBRARY_NFOUND:
      return "The VISA library named in visa.conf cannot be loaded.";
    default:
      break;
  }
  // Reached by each status without a case above, the driver's own codes included.
  return otherwise;
}

std::string WithReason(const std::string& first, ViStatus status, const std::string& otherwise) {
  const std::string words = StatusWords(status, otherwise);
  return first.empty() ? words : first + "\n" + words;
}

}  // namespace measure
