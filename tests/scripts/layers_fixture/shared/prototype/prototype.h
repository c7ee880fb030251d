#pragma once
#include "platform/log.h"
