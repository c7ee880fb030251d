#pragma once
// One running program per user and key: the first start listens on a local
// socket named for the user; a later start hands it one line and ends. The
// socket is made for the user alone, so other users of the machine cannot
// send to it.

#include <QByteArray>
#include <QObject>
#include <QString>

class QLocalServer;

namespace tessary {

class LocalHandOver final : public QObject {
    Q_OBJECT
public:
    // `program` prefixes the socket name; `key` tells instances apart
    // (tests use their own).
    LocalHandOver(const QString& program, const QString& key, QObject* parent = nullptr);
    ~LocalHandOver() override;

    // The socket name for the current user, `program` and `key`.
    static QString socket_name(const QString& program, const QString& key);

    // Sends `line` (without its line feed) to a running instance. True when
    // one took it: this start should end.
    bool hand_over(const QByteArray& line, int timeout_ms);
    // Becomes the running instance; false when the socket cannot be made.
    bool listen();

    // The longest line a later start may send.
    static constexpr int max_message = 8192;

signals:
    // A later start sent `line` (without its line feed).
    void line_received(const QByteArray& line);

private:
    QString name_;
    QLocalServer* server_ = nullptr;
};

} // namespace tessary
