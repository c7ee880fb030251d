#include "app/app.h"
#include "model/model.h"
#include "wire/wire.h"
