#include "model/model.h"
#include "prototype/prototype.h"
