#pragma once
// Hands the analyzer back to its front panel when the program quits: continuous
// measurement off, pending replies dropped, SCPI language, full close (device clear,
// "CONT OFF;:GTL"). The results are not checked: quitting goes on regardless.

#include "driver/ortellVAROX.h"

namespace driver {

void LeaveLocal(ortellVAROX& driver, ViSession vi);

}  // namespace driver
