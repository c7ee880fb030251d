#include "prototype_interface.h"
