#include "editor/core/entity.h"
#include "wire/wire.h"
