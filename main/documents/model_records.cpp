#include "documents/model_records.h"

namespace tessary {

QString model_format_name(ModelFormat format)
{
    switch (format) {
    case ModelFormat::ver07:
        return QStringLiteral("ver07");
    case ModelFormat::ver08:
        return QStringLiteral("ver08");
    case ModelFormat::ver081:
        break;
    }
    return QStringLiteral("ver081");
}

bool link_has_label(const QString& relation_name)
{
    // The two plain links draw a bare line; every other link shows a label.
    return relation_name != QStringLiteral("Απλή διακεκομμένη") && relation_name != QStringLiteral("Απλή σύνδεση");
}

} // namespace tessary
