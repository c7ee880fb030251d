/*
 * Wraps a LocalHandOver link: a path goes out as UTF-8 through hand_over, and each line that
 * arrives is decoded the same way and emitted as file_requested.
 */
#include "app/single_instance.h"

namespace tessary {

SingleInstance::SingleInstance(const QString& key, QObject* parent)
    : QObject(parent)
    , link_(QStringLiteral("tessary"), key)
{
    connect(&link_, &LocalHandOver::line_received, this,
        [this](const QByteArray& line) { emit file_requested(QString::fromUtf8(line)); });
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socket_name(const QString& key)
{
    // Takes the same prefix as link_ in the constructor; change both together.
    return LocalHandOver::socket_name(QStringLiteral("tessary"), key);
}

bool SingleInstance::hand_over(const QString& file, int timeout_ms)
{
    return link_.hand_over(file.toUtf8(), timeout_ms);
}

bool SingleInstance::listen()
{
    return link_.listen();
}

} // namespace tessary
