#include "state/records.h"
#include "shell/qt/renderer.h"
#include "visa/visa.h"
