/*
 * Makes three session calls before the close, because each still needs an open session.
 */
#include "driver/leave_local.h"

namespace driver {

void LeaveLocal(ortellVAROX& driver, ViSession vi) {
  driver.VAROX_writeInstrData(vi, "CONT OFF\n");
  driver.VAROX_flushInstrData(vi);
  driver.VAROX_changeLanguage(vi, kScpi);
  driver.VAROX_close(vi, VI_FALSE);
}

}  // namespace driver
