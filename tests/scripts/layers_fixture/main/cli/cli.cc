#include "cli/cli.h"
#include "library/library.h"
