#pragma once
// "varo.par", the VEDRA's description of the analyzer behind it. Integers are 32-bit
// signed little-endian; a text is a 32-bit length and its bytes, here always a reply
// exactly as the analyzer sent it:
//   identity ("*IDN?"), options word (":SYST:OPT?"),
//   per measuring channel i = 1..k: sensor (":SENS:CURR:IDENi?"), d - 1 voltage range
//     lists (detectors 0, 1), d current range lists (detectors 0, 1, 2),
//   filter list, coupling list, wiring list of group A  (not with old firmware).
// k is 1 for a VARO1, 4 for a VARO4 and bits 24-27 of the options word for a VARO8;
// d is 3 for a VARO8 and 2 otherwise, as the identity names the model.

#include <string>

#include "sim/vedra_link.h"

namespace sim {

/// Asks the analyzer and builds the file. An old-firmware box ends it after the
/// channel blocks. The analyzer is reset afterwards, as the box found it.
std::string VaroParImage(VedraLink& link, bool old_firmware);

}  // namespace sim
