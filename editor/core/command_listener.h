#pragma once
// The editor's listening side of the link: the main program connects to
// 127.0.0.1 on the editor's port, proves the per-run token and sends its
// commands (select a combination, switch the language). Every connection is
// bounded in what it may keep; a peer without the token, or one that only
// floods, is closed.

#include "wire/editor_wire.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace formwright {

class CommandListener final : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::uint16_t port = 5200;
        // Without a token no peer is accepted.
        QByteArray token;
        int max_clients = 4;
        // A peer that has not proved the token within this time is closed.
        int greeting_timeout_ms = 5000;
        // Commands a connection may drop before it is closed.
        std::size_t max_dropped = 64;
    };

    struct Counters {
        std::size_t accepted = 0;
        std::size_t refused = 0; // no token, no room, too many broken commands
        std::size_t commands = 0;
    };

    explicit CommandListener(Options options, QObject* parent = nullptr);
    ~CommandListener() override;

    bool listen();
    std::uint16_t port() const;
    const Counters& counters() const { return counters_; }

signals:
    void combination_requested(const std::vector<editor_wire::StatePair>& pairs);
    void language_requested(int index);
    void log_line(const QString& line);

private:
    struct Connection;
    void on_new_connection();
    void on_ready_read(QTcpSocket* socket);
    void close(QTcpSocket* socket);

    Options options_;
    std::unique_ptr<QTcpServer> server_;
    std::map<QTcpSocket*, std::unique_ptr<Connection>> connections_;
    Counters counters_;
};

} // namespace formwright
