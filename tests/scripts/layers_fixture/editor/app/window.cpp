#include "editor/app/window.h"
#include "editor/core/entity.h"
#include "platform/log.h"
