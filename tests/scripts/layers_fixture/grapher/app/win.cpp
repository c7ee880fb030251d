#include "grapher/app/win.h"
#include "grapher/core/doc.h"
