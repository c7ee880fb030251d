#include "log.h"
#include "platform/log.h"
