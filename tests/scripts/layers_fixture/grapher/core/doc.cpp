#include "grapher/core/doc.h"
#include "wire/wire.h"
