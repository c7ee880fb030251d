#include "editor/core/editor_version.h"
