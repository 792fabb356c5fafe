#include "measure/status_words.h"

#include <cstdio>

#include "driver/codes.h"
#include "visa/visa_config.h"

namespace measure {

namespace {

// Written without capital or full stop, because it follows a colon and may be continued; each user
// adds the ending.
constexpr const char* kCheckLink = "check the cable and the analyzer's interface settings";

}  // namespace

std::string CheckLinkAfter(const std::string& what) { return what + ": " + kCheckLink + "."; }

std::string StatusWords(ViStatus status, const std::string& otherwise) {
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
    case VI_ERROR_LIBRARY_NFOUND: {
      // The one true reason: a library line may not exist at all.
      const std::string why = visa::MissingLibrary();
      return "A library the link needs cannot be loaded" + (why.empty() ? std::string() : ": " + why) + ".";
    }
    default:
      break;
  }
  return otherwise;
}

std::string ReplyCause(ViStatus status, double waited, ViStatus link) {
  constexpr const char* kGarbled = "check the baud rate, the flow control and the cable.";
  switch (status) {
    case VI_ERROR_TMO: {
      char text[160];
      std::snprintf(text, sizeof text,
                    "The analyzer sent nothing for %.0f s: is it switched on, is the cable in, is the baud rate "
                    "right?",
                    waited);
      return text;
    }
    case VI_ERROR_CONN_LOST:
      return "The connection was closed by the analyzer (or its adapter): check the cable or the network, then "
             "connect again.";
    case driver::kCheckFailed:
    case driver::kSerialTimeout:
      if (link == VI_ERROR_CONN_LOST || link == VI_ERROR_IO) return ReplyCause(VI_ERROR_CONN_LOST, waited, link);
      return "The analyzer's message status could not be read: " + std::string(kCheckLink) + ".";
    case driver::kNoBlockStart:
      return "A reply did not begin with a block header (\"#\"): the analyzer is not sending packed replies, or "
             "the line garbles them: " + std::string(kGarbled);
    case driver::kBadDigitCount:
      return "A block header's length was not a number: the reply was garbled: " + std::string(kGarbled);
    case driver::kShortBlock:
      return "A reply ended before all its values had come: it was cut on the way, or the analyzer answers other "
             "values than were asked: " + std::string(kGarbled);
    case driver::kBlockTooLong:
    case driver::kBufferFull:
      return "A reply was longer than the values asked for: the analyzer answers other values than the signal "
             "list asks for; connect and initialise again.";
    case driver::kNoByte:
      return "A reply stopped in its header: " + std::string(kGarbled);
    default:
      break;
  }
  return StatusWords(status, "The reading failed with status " + std::to_string(status) + ".");
}

std::string WithReason(const std::string& first, ViStatus status, const std::string& otherwise) {
  const std::string words = StatusWords(status, otherwise);
  return first.empty() ? words : first + "\n" + words;
}

}  // namespace measure
