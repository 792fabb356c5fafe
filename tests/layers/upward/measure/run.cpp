#include "app/startup.h"
#include "config/page.h"
