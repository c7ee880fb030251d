#include "plugin.h"
#include "prototype/prototype.h"
