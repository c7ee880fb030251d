#include "parser.h"
#include <QtCore/QString>
// #include "model/model.h" was here before the move
