/*
 * Passes one line over a local socket from a later start of the program to the running one.
 * Callers try hand_over first and listen only when that returns false, because listen removes an
 * existing socket of that name if its first attempt fails. Both sides meet through name_, so they
 * must be built with the same program and key.
 */
#include "wire/local_hand_over.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace tessary {

LocalHandOver::LocalHandOver(const QString& program, const QString& key, QObject* parent)
    : QObject(parent)
    , name_(socket_name(program, key))
{
}

LocalHandOver::~LocalHandOver() = default;

QString LocalHandOver::socket_name(const QString& program, const QString& key)
{
    // The user id is hashed with the key, so two users with the same key get different names.
    const QByteArray seed = key.toUtf8() + '/' + QByteArray::number(static_cast<qulonglong>(::getuid()));
    return program + QLatin1Char('-')
        + QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha256).toHex().left(16));
}

bool LocalHandOver::hand_over(const QByteArray& line, int timeout_ms)
{
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(timeout_ms))
        return false;
    socket.write(line + '\n');
    if (!socket.waitForBytesWritten(timeout_ms))
        return false;
    socket.disconnectFromServer();
    return true;
}

bool LocalHandOver::listen()
{
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_)) {
        // A socket left behind by a crashed instance: nobody answered on it.
        QLocalServer::removeServer(name_);
        if (!server_->listen(name_))
            return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // A line can arrive in pieces: wait for its line feed, but abort once more than
                // max_message bytes are held without one.
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > max_message)
                        socket->abort();
                    return;
                }
                const QByteArray line = socket->readLine(max_message).trimmed();
                socket->disconnectFromServer();
                emit line_received(line);
            });
        }
    });
    return true;
}

} // namespace tessary
