#pragma once
// An entity GUID for generated libraries, made from the entity's library
// and name under the generator's own namespace, so that regenerating writes
// the same files.

#include <QString>
#include <QUuid>

namespace tessary {

inline QString stable_guid(const QUuid& space, const QString& library, const QString& name)
{
    const QUuid uuid = QUuid::createUuidV5(space, library + QLatin1Char('/') + name);
    QString text = QStringLiteral("%1-%2-%3")
                       .arg(uuid.data1, 8, 16, QLatin1Char('0'))
                       .arg(uuid.data2, 4, 16, QLatin1Char('0'))
                       .arg(uuid.data3, 4, 16, QLatin1Char('0'));
    for (unsigned char byte : uuid.data4)
        text += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
    return text.toUpper();
}

} // namespace tessary
