/*
 * Accepts connections on the loopback address and turns the commands they send into signals. Each
 * socket gets an entry in connections_, holding its greeting reader, decoder and timer; bytes
 * reach the decoder only once the greeting is accepted. Presence in that map is what marks a
 * connection as live, so handlers look the socket up there before using its state. Refusals,
 * timeouts and disconnects all end in close(), which removes the entry.
 */
#include "editor/core/command_listener.h"

#include "wire/proof.h"
#include "wire/wire.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <optional>

namespace formwright {

namespace {
// Both the size of one read and the limit of the socket's own buffer, so Qt holds at most 4096
// unread bytes per connection.
constexpr qint64 read_chunk = 4096;
}

struct CommandListener::Connection {
    std::optional<grapher::wire::GreetingReader> greeting;
    editor_wire::CommandDecoder decoder;
    std::unique_ptr<QTimer> greeting_timer;
};

CommandListener::CommandListener(Options options, QObject* parent)
    : QObject(parent)
    , options_(std::move(options))
{
}

CommandListener::~CommandListener()
{
    // abort() can emit disconnected, whose handler calls close() and erases from this map;
    // disconnecting first keeps the loop's iterator valid. The sockets are children of server_ and
    // are deleted with it.
    for (auto& [socket, connection] : connections_) {
        socket->disconnect(this);
        socket->abort();
    }
    connections_.clear();
}

bool CommandListener::listen()
{
    server_ = std::make_unique<QTcpServer>();
    if (!server_->listen(QHostAddress::LocalHost, options_.port)) {
        emit log_line(QStringLiteral("Cannot listen on %1: %2").arg(options_.port).arg(server_->errorString()));
        server_.reset();
        return false;
    }
    connect(server_.get(), &QTcpServer::newConnection, this, &CommandListener::on_new_connection);
    emit log_line(QStringLiteral("Listening...."));
    return true;
}

std::uint16_t CommandListener::port() const
{
    // 0 until listen() succeeds. When the options ask for port 0, this gives the port the system
    // picked.
    return server_ ? server_->serverPort() : 0;
}

void CommandListener::on_new_connection()
{
    // One signal can stand for several waiting connections, so the queue is drained.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        // Connections still waiting for their greeting count too: with max_clients at 4, a fifth
        // is turned away even if none has shown the token yet.
        if (static_cast<int>(connections_.size()) >= options_.max_clients) {
            ++counters_.refused;
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Counted before the greeting, so a peer that fails it later appears in both accepted and
        // refused.
        ++counters_.accepted;
        emit log_line(QStringLiteral("Connected with ") + socket->peerAddress().toString());
        auto connection = std::make_unique<Connection>();
        connection->greeting.emplace(options_.token.toStdString());
        connection->greeting_timer = std::make_unique<QTimer>();
        connection->greeting_timer->setSingleShot(true);
        connect(connection->greeting_timer.get(), &QTimer::timeout, this, [this, socket] {
            ++counters_.refused;
            emit log_line(QStringLiteral("No token in time"));
            close(socket);
        });
        connection->greeting_timer->start(options_.greeting_timeout_ms);
        socket->setReadBufferSize(read_chunk);
        connections_[socket] = std::move(connection);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { on_ready_read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            emit log_line(QStringLiteral("Disconnected"));
            close(socket);
        });
        // Bytes that came before readyRead was connected raise no new signal; without this they
        // would lie until more data arrives.
        if (socket->bytesAvailable() > 0)
            on_ready_read(socket);
    }
}

void CommandListener::on_ready_read(QTcpSocket* socket)
{
    using grapher::wire::GreetingReader;
    auto found = connections_.find(socket);
    if (found == connections_.end())
        return;
    Connection& connection = *found->second;
    while (socket->bytesAvailable() > 0) {
        const QByteArray block = socket->read(read_chunk);
        if (block.isEmpty())
            break;
        std::string_view data(block.constData(), static_cast<std::size_t>(block.size()));
        if (connection.greeting->state() != GreetingReader::State::accepted) {
            // feed() returns how many bytes the greeting used. If it takes 40 bytes of a 50-byte
            // block, the last 10 stay in data and go to the decoder below.
            data.remove_prefix(connection.greeting->feed(data));
            if (const QByteArray reply = connection.greeting->take_reply(); !reply.isEmpty())
                socket->write(reply);
            if (connection.greeting->state() == GreetingReader::State::refused) {
                ++counters_.refused;
                emit log_line(QStringLiteral("Token refused"));
                close(socket);
                return;
            }
            if (connection.greeting->state() == GreetingReader::State::waiting)
                continue;
            connection.greeting_timer->stop();
        }
        connection.decoder.feed(data);
        // A block may hold several commands, or only part of one, which the decoder keeps for the
        // next read.
        while (auto command = connection.decoder.next()) {
            ++counters_.commands;
            if (const auto* select = std::get_if<editor_wire::SelectCombination>(&*command)) {
                emit combination_requested(select->pairs);
            } else if (const auto* language = std::get_if<editor_wire::SwitchLanguage>(&*command)) {
                emit language_requested(language->index);
            } else {
                const auto code = std::get<editor_wire::UnknownCommand>(*command).code;
                emit log_line(QStringLiteral("Ήρθε το:%1").arg(code));
            }
            // A handler may have closed the listener's connections.
            if (!connections_.count(socket))
                return;
        }
        // Checked after the block's commands were delivered. With the default of 64, the 65th
        // dropped command closes the connection.
        if (connection.decoder.dropped() > options_.max_dropped) {
            ++counters_.refused;
            emit log_line(QStringLiteral("Too many broken messages"));
            close(socket);
            return;
        }
    }
}

void CommandListener::close(QTcpSocket* socket)
{
    // A repeated call finds no entry and does nothing. Erasing destroys the Connection, so a
    // caller holding a reference to it must return at once.
    auto found = connections_.find(socket);
    if (found == connections_.end())
        return;
    // Keeps abort() below from re-entering through disconnected, so a close from this side logs no
    // "Disconnected".
    socket->disconnect(this);
    found->second->greeting_timer->stop();
    // The timer may be the sender of the signal being handled.
    found->second->greeting_timer.release()->deleteLater();
    connections_.erase(found);
    socket->abort();
    // Deferred because the socket may be in the middle of emitting the signal that led here.
    socket->deleteLater();
}

} // namespace formwright
