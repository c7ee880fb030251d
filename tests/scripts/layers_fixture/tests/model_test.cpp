// Test folders are not checked.
#include "engine/sheet.h"
#include "grapher/app/win.h"
