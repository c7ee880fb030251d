#include "language.h"

namespace tessary {

QString text(const QString& /*section*/, const QString& key)
{
    return key;
}

}  // namespace tessary
