#include "grapher/core/grapher_version.h"
