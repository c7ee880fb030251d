#pragma once
#include "formula/parser.h"
#include "platform/log.h"
#include "prototype/prototype.h"
