#pragma once
#include "measure/run.h"
#include "driver/ortellVAROX.h"
