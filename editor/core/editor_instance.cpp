#include "editor/core/editor_instance.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QUrl>

#include <unistd.h>

namespace formwright {

EditorInstance::EditorInstance(QString key, QObject* parent)
    : QObject(parent)
{
    const QByteArray seed = key.toUtf8() + '/' + QByteArray::number(static_cast<qulonglong>(::getuid()));
    name_ = QStringLiteral("formwright-")
        + QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha256).toHex().left(16));
}

EditorInstance::~EditorInstance() = default;

QByteArray EditorInstance::encode_arguments(const QStringList& arguments)
{
    QByteArrayList words;
    for (const QString& argument : arguments)
        // "-" marks an empty argument, which has a meaning of its own.
        words.append(argument.isEmpty() ? QByteArray("-") : QUrl::toPercentEncoding(argument));
    return words.join(' ') + '\n';
}

QStringList EditorInstance::decode_arguments(const QByteArray& line)
{
    QStringList arguments;
    const QByteArray trimmed = line.trimmed();
    if (trimmed.isEmpty())
        return arguments;
    for (const QByteArray& word : trimmed.split(' '))
        arguments.append(word == "-" ? QString() : QString::fromUtf8(QByteArray::fromPercentEncoding(word)));
    return arguments;
}

bool EditorInstance::hand_over(const QStringList& arguments, int timeout_ms)
{
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(timeout_ms))
        return false;
    socket.write(encode_arguments(arguments));
    if (!socket.waitForBytesWritten(timeout_ms))
        return false;
    socket.disconnectFromServer();
    return true;
}

bool EditorInstance::listen()
{
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_)) {
        // A socket left behind by a crashed editor: nobody answered on it.
        QLocalServer::removeServer(name_);
        if (!server_->listen(name_))
            return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > max_message)
                        socket->abort();
                    return;
                }
                const QByteArray line = socket->readLine(max_message);
                socket->disconnectFromServer();
                emit arguments_received(decode_arguments(line));
            });
        }
    });
    return true;
}

} // namespace formwright
