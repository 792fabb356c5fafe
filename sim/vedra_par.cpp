/*
 * Questions the analyzer over the link and appends the replies to one growing image, so the order
 * of the queries is the layout of the file. The identity and options replies decide how many
 * channel and detector queries follow. Reading out the errors and the reset come last, after
 * everything has been collected.
 */
#include "sim/vedra_par.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "sim/vedra_files.h"

namespace sim {
namespace {

template <class... Args>
std::string Command(const char* pattern, Args... args) {
  char line[64];
  std::snprintf(line, sizeof line, pattern, args...);
  return line;
}

}  // namespace

std::string VaroParImage(VedraLink& link, bool old_firmware) {
  std::string par;
  const std::string identity = link.Query("*IDN?;:GTL");
  AppendDriveText(par, identity);
  // The decimal number at the start of the reply.
  const auto options =
      static_cast<std::uint32_t>(std::strtoull(link.Query(":SYST:OPT?").c_str(), nullptr, 10));
  AppendDriveWord(par, options);

  const bool varo8 = identity.find("VARO8") != std::string::npos;
  const bool varo4 = !varo8 && identity.find("VARO4") != std::string::npos;
  // Options 0x06000000 on a VARO8 give 6 channels; a count of 0 skips the loop and writes no
  // channel blocks.
  const int channels = varo8 ? static_cast<int>((options >> 24) & 0xF) : varo4 ? 4 : 1;
  const int detectors = varo8 ? 3 : 2;
  for (int i = 1; i <= channels; ++i) {
    AppendDriveText(par, link.Query(Command(":SENS:CURR:IDEN%i?", i)));
    for (int j = 0; j < detectors - 1; ++j) {
      // The range query names only the channel, so the detector has to be selected first; the
      // reply to the selection stays out of the file.
      link.Query(Command(":SENS:VOLT:DET%i %i", i, j));
      AppendDriveText(par, link.Query(Command(":SENS:VOLT:RANG:LINT%i?", i)));
    }
    for (int j = 0; j < detectors; ++j) {
      link.Query(Command(":SENS:CURR:DET%i %i", i, j));
      AppendDriveText(par, link.Query(Command(":SENS:CURR:RANG:LINT%i?", i)));
    }
  }
  if (!old_firmware) {
    AppendDriveText(par, link.Query(":SENS:FILT:LFIL?"));
    AppendDriveText(par, link.Query(":INP:LCO?"));
    AppendDriveText(par, link.Query(":SENS:LWIR? 0"));
  }
  link.Query(":SYST:ERR:ALL?");
  link.Query("*RST");
  return par;
}

}  // namespace sim
