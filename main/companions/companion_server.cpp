/*
 * Listens on the loopback address, has each peer prove a token and turns its byte stream into
 * calls on the graph or editor handler. Socket bytes go into the connection's CompanionReader,
 * which feeds the greeting first and then asks the stateless parsers for one message at a time;
 * on_ready_read repeats these steps and dispatch passes complete messages on. The connection map
 * is the record of which sockets are live, so after a handler has run the socket is looked up
 * there again before its connection is used. A timer closes peers that do not prove the token in
 * time.
 */
#include "companions/companion_server.h"

#include "platform/log.h"
#include "wire/wire.h"

#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <array>

namespace tessary {

namespace {

// Beyond this count the oldest lines are cut, so a long session cannot grow the list without end.
constexpr qsizetype max_status_lines = 200;

// Low byte first, whatever the machine's own order: 34 12 00 00 (hex) gives 0x1234. The caller
// must have checked that four bytes are there.
std::uint32_t little_endian_u32(std::string_view bytes)
{
    std::uint32_t value = 0;
    // The step through unsigned char keeps a byte of 0x80 or more from being sign-extended into
    // the higher bits.
    for (std::size_t i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return value;
}

// `used` counts from the type byte on, so the reader can cut exactly this message off the front of
// its buffer.
CompanionParse complete(std::size_t used, CompanionMessage message)
{
    return {CompanionParse::Status::Complete, used, std::move(message)};
}

// Nothing is used up: the reader keeps its bytes, and they are parsed again from the start when
// more have arrived.
CompanionParse need_more()
{
    return {CompanionParse::Status::NeedMore, 0, std::nullopt};
}

// Unlike need_more, waiting would not help here: without a known length the next message cannot be
// found.
CompanionParse unknown()
{
    return {CompanionParse::Status::Unknown, 0, std::nullopt};
}

// The editor's messages: code, then nothing, a counted text or a handle.
CompanionParse parse_editor(std::string_view data)
{
    if (data.size() < 2)
        return need_more();
    const auto code = static_cast<std::uint8_t>(data[1]);
    CompanionMessage message;
    message.kind = CompanionMessage::Kind::Editor;
    message.editor_code = code;
    switch (code) {
    // These codes carry nothing, so the message ends after its two bytes.
    case 3:
    case 6:
        return complete(2, message);
    // One length byte follows the code, so a text has 0 to 255 bytes. For 1, 2, 3, 'a', 'b', 'c'
    // the length is 3 and 3 + 3 = 6 bytes are used; with the 'c' still on its way the result is
    // NeedMore.
    case 2:
    case 4:
    case 7:
    case 8: {
        if (data.size() < 3)
            return need_more();
        const auto length = static_cast<std::size_t>(static_cast<unsigned char>(data[2]));
        if (data.size() < 3 + length)
            return need_more();
        message.payload = QByteArray(data.data() + 3, static_cast<qsizetype>(length));
        return complete(3 + length, message);
    }
    // The handle is kept twice: decoded in value, and as raw bytes in payload, which is the form
    // dispatch hands to the editor handler.
    case 18:
        if (data.size() < 6)
            return need_more();
        message.payload = QByteArray(data.data() + 2, 4);
        message.value = little_endian_u32(data.substr(2, 4));
        return complete(6, message);
    default:
        return unknown();
    }
}

// The graph program's reports: (2, 4, id) and (2, 5, handle).
CompanionParse parse_graph(std::string_view data)
{
    if (data.size() < 2)
        return need_more();
    CompanionMessage message;
    switch (static_cast<std::uint8_t>(data[1])) {
    // The window number is a single byte, 0 to 255: 2, 4, 7 reports window 7 and uses three bytes.
    case 4:
        if (data.size() < 3)
            return need_more();
        message.kind = CompanionMessage::Kind::GraphWindowClosed;
        message.value = static_cast<unsigned char>(data[2]);
        return complete(3, message);
    // Four handle bytes, low byte first: 2, 5, 1, 2, 0, 0 gives 0x201 (513) and uses six bytes.
    case 5:
        if (data.size() < 6)
            return need_more();
        message.kind = CompanionMessage::Kind::GraphWindowOpened;
        message.value = little_endian_u32(data.substr(2, 4));
        return complete(6, message);
    default:
        return unknown();
    }
}

} // namespace

// `data` must begin at a message boundary. Bytes behind the first message are ignored here and are
// parsed by the next call, once the reader has removed `used` bytes.
CompanionParse parse_companion_message(std::string_view data)
{
    if (data.empty())
        return need_more();
    switch (static_cast<std::uint8_t>(data[0])) {
    case 1:
        return parse_editor(data);
    case 2:
        return parse_graph(data);
    default:
        return unknown();
    }
}

CompanionReader::CompanionReader(const QByteArray& token, std::size_t max_buffered)
    : greeting_(token.toStdString())
    , max_buffered_(max_buffered)
{
}

// append() does not check the limit itself, so the caller must ask here first. Without the
// comparison, a buffer above the limit would make the unsigned subtraction wrap to a huge number.
std::size_t CompanionReader::room() const
{
    const std::size_t held = buffered();
    return held < max_buffered_ ? max_buffered_ - held : 0;
}

std::size_t CompanionReader::drop_buffer()
{
    const std::size_t dropped = buffered();
    buffer_.clear();
    return dropped;
}

void CompanionReader::append(const QByteArray& block)
{
    buffer_ += block;
}

bool CompanionReader::token_accepted() const
{
    return greeting_.state() == grapher::wire::GreetingReader::State::accepted;
}

// Takes one step. A single call can finish the greeting and go straight on to the first message
// when both came in one block. The caller repeats it after each Message and stops on the other
// results.
CompanionReader::Step CompanionReader::next()
{
    using Kind = Step::Kind;
    if (!token_accepted()) {
        // Only the bytes the greeting took leave the buffer, so message bytes that came right
        // behind it stay for the parser.
        const std::size_t used
            = greeting_.feed(std::string_view(buffer_.constData(), static_cast<std::size_t>(buffer_.size())));
        buffer_.remove(0, static_cast<qsizetype>(used));
        if (greeting_.state() == grapher::wire::GreetingReader::State::refused)
            return {Kind::TokenRefused, std::nullopt, 0};
        // The greeting is not complete yet; a default Step means NeedMore.
        if (!token_accepted())
            return {};
    }
    // The view is good only until buffer_ changes. The parser copies payload bytes into the
    // message, so the message outlives the removal below.
    const std::string_view data(buffer_.constData(), static_cast<std::size_t>(buffer_.size()));
    CompanionParse parsed = parse_companion_message(data);
    switch (parsed.status) {
    case CompanionParse::Status::NeedMore:
        return {};
    case CompanionParse::Status::Unknown:
        // No length to go by: what is buffered cannot be split into
        // messages, so it is dropped, and reading goes on.
        buffer_.clear();
        // A view carries its own length, so data.size() is still the old count after the clear,
        // although its bytes must not be read any more.
        return {Kind::Unsplittable, std::nullopt, data.size()};
    case CompanionParse::Status::Complete:
        break;
    }
    buffer_.remove(0, static_cast<qsizetype>(parsed.used));
    return {Kind::Message, std::move(parsed.message), 0};
}

QByteArray make_companion_token()
{
    // Four 32-bit words are 16 bytes, which give 32 hex characters. The system generator draws on
    // the operating system's random source, so the token does not follow from a seed in this
    // program.
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    QByteArray raw(reinterpret_cast<const char*>(words.data()), static_cast<qsizetype>(sizeof(words)));
    return raw.toHex();
}

// The state of one accepted socket, owned by the map entry and gone when that entry is erased.
struct CompanionServer::Connection {
    Connection(const QByteArray& token, std::size_t max_buffered)
        : reader(token, max_buffered)
    {
    }
    // Used in status lines only; the number is free for a later peer once this connection has
    // closed.
    int slot = 0;
    CompanionReader reader;
    std::unique_ptr<QTimer> idle;
};

// The handlers are borrowed and either may be null. Nothing listens until start() is called.
CompanionServer::CompanionServer(
    Options options, GraphReportHandler* graph, EditorMessageHandler* editor, QObject* parent)
    : QObject(parent)
    , options_(std::move(options))
    , graph_(graph)
    , editor_(editor)
{
}

CompanionServer::~CompanionServer()
{
    // The sockets are children of the server object; disconnect first so
    // that no handler runs on a half-destroyed server.
    for (auto& [socket, connection] : connections_) {
        socket->disconnect(this);
        socket->abort();
    }
    // This frees the readers and timers; the sockets go with their parent server_ when the members
    // are destroyed.
    connections_.clear();
}

void CompanionServer::add_status(const QString& line, bool to_trace)
{
    status_.append(line);
    if (status_.size() > max_status_lines)
        status_.remove(0, status_.size() - max_status_lines);
    // The line is an argument and not the format, so a percent sign in it is printed as it stands.
    if (to_trace)
        trace(0, 1, "%s", qUtf8Printable(line));
}

// The token is settled before listening, so token() afterwards gives the value that connections
// are tested against; one set in the options is kept. On failure server_ is reset, which makes
// listening() false and port() 0.
bool CompanionServer::start()
{
    if (options_.token.isEmpty())
        options_.token = make_companion_token();
    server_ = std::make_unique<QTcpServer>();
    server_->setMaxPendingConnections(5);
    add_status(QStringLiteral("socket()"));
    add_status(QStringLiteral("bind()"));
    bool ok = server_->listen(QHostAddress::LocalHost, options_.port);
    // Port 0 already asks for any free port, so a second try is of use only for a fixed one. With
    // 5100 taken, the system picks a port and port() reports it.
    if (!ok && options_.fall_back_to_free_port && options_.port != 0) {
        add_status(QStringLiteral("Port %1 belegt: %2").arg(options_.port).arg(server_->errorString()));
        ok = server_->listen(QHostAddress::LocalHost, 0);
    }
    if (!ok) {
        add_status(QStringLiteral("Fehler bei bind()"));
        add_status(QStringLiteral("closesocket()"));
        add_status(QStringLiteral("Verbindungsaufnahme nicht möglich."));
        add_status(QStringLiteral("Überprüfen Sie Ihre Konfiguration "));
        add_status(QStringLiteral("und starten Sie den Server erneut!"));
        server_.reset();
        if (beep_)
            beep_();
        return false;
    }
    add_status(QStringLiteral("listen()"));
    add_status(QStringLiteral("Warte..."));
    // Connecting after listen() loses nothing: newConnection comes from the event loop, which gets
    // its turn only after start() has returned.
    connect(server_.get(), &QTcpServer::newConnection, this, &CompanionServer::on_new_connection);
    return true;
}

bool CompanionServer::listening() const
{
    return server_ && server_->isListening();
}

std::uint16_t CompanionServer::port() const
{
    return listening() ? server_->serverPort() : 0;
}

// One signal can stand for several waiting connections, so the loop fetches them until none is
// left.
void CompanionServer::on_new_connection()
{
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        add_status(QStringLiteral("FD_ACCEPT"));
        add_status(QStringLiteral("accept()"));
        // Tested before any state is made for the peer. With max_clients at 20, the 21st socket is
        // aborted and counted in refused_full, not in accepted.
        if (static_cast<int>(connections_.size()) >= options_.max_clients) {
            ++counters_.refused_full;
            add_status(QStringLiteral("Keine freie Verbindung mehr!"));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The lowest slot number not in use, for the status lines.
        int slot = 0;
        // With slots 0, 1 and 3 in use the search stops at 2. It ends at the latest at the number
        // of open connections.
        while (std::any_of(
            connections_.begin(), connections_.end(), [slot](const auto& entry) { return entry.second->slot == slot; }))
            ++slot;
        auto connection = std::make_unique<Connection>(options_.token, options_.max_buffered);
        connection->slot = slot;
        connection->idle = std::make_unique<QTimer>();
        connection->idle->setSingleShot(true);
        connection->idle->setInterval(options_.idle_timeout_ms);
        // The status line has to come before close_connection, which erases the entry holding the
        // slot number.
        connect(connection->idle.get(), &QTimer::timeout, this, [this, socket] {
            ++counters_.timed_out;
            add_status(QStringLiteral("idle(%1)").arg(connections_.count(socket) ? connections_[socket]->slot : -1));
            close_connection(socket);
        });
        // Started once and not restarted when bytes arrive, so it limits the whole time for
        // proving the token; a peer sending one byte now and then gains nothing.
        connection->idle->start();
        // Qt's own buffer is bounded too, so a flood waits in the kernel.
        socket->setReadBufferSize(static_cast<qint64>(options_.max_buffered));
        // Stored before the first read, because on_ready_read ignores a socket that is not in the
        // map.
        connections_[socket] = std::move(connection);
        ++counters_.accepted;

        add_status(QStringLiteral("(%1) Verbunden mit 0x%2 Port: %3")
                       .arg(slot)
                       .arg(socket->peerAddress().toIPv4Address(), 8, 16, QLatin1Char('0'))
                       .arg(socket->peerPort(), 5));
        trace(0, 0, "ACCEPT  Clinet%s", qUtf8Printable(socket->peerAddress().toString()));
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { on_ready_read(socket); });
        // The peer's last bytes may still be in the socket's buffer when it closes, so they are
        // read first. That read can itself close the connection, hence the second look in the map.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (!connections_.count(socket))
                return;
            on_ready_read(socket);
            if (!connections_.count(socket))
                return;
            const int index = connections_[socket]->slot;
            add_status(QStringLiteral("FD_CLOSE(%1)").arg(index));
            add_status(QStringLiteral("closesocket(%1)").arg(index));
            close_connection(socket);
        });
        // Bytes may have arrived before the signals were connected.
        if (socket->bytesAvailable() > 0)
            on_ready_read(socket);
    }
}

// Moves bytes to the reader in blocks of at most room() bytes and takes steps after each block.
// With a limit of 1024 and 300 bytes held, one read takes at most 724. An incomplete message stays
// in the reader until the next call.
void CompanionServer::on_ready_read(QTcpSocket* socket)
{
    auto found = connections_.find(socket);
    if (found == connections_.end())
        return;
    // This reference dangles once the map entry is erased, so the paths that find the connection
    // closed return without using it.
    Connection& connection = *found->second;
    while (socket->bytesAvailable() > 0) {
        const std::size_t room = connection.reader.room();
        if (room == 0) {
            // Cannot happen with the message sizes we know; never grow.
            counters_.ignored_bytes += connection.reader.drop_buffer();
            continue;
        }
        const QByteArray block = socket->read(static_cast<qint64>(room));
        if (block.isEmpty())
            break;
        counters_.received_bytes += static_cast<std::size_t>(block.size());
        // Every read would crowd the log out; the status list keeps them.
        add_status(QStringLiteral("FD_READ(%1)").arg(connection.slot), false);
        connection.reader.append(block);

        for (;;) {
            CompanionReader::Step step = connection.reader.next();
            // Fetched before the step is judged, because a step that produced a reply may still
            // end in NeedMore and leave the loop.
            if (const QByteArray reply = connection.reader.take_reply(); !reply.isEmpty())
                socket->write(reply);
            if (step.kind == CompanionReader::Step::Kind::TokenRefused) {
                ++counters_.refused_token;
                add_status(QStringLiteral("(%1) token refused").arg(connection.slot));
                close_connection(socket);
                return;
            }
            // A companion that proved the token may stay connected while
            // quiet; the time limit is only for peers that have not.
            if (connection.reader.token_accepted())
                connection.idle->stop();
            if (step.kind == CompanionReader::Step::Kind::NeedMore)
                break;
            if (step.kind == CompanionReader::Step::Kind::Unsplittable) {
                counters_.ignored_bytes += step.dropped;
                add_status(QStringLiteral("(%1) %2 bytes not acted upon").arg(connection.slot).arg(step.dropped));
                break;
            }
            // Only the Message kind reaches this point, and next() fills `message` for that kind.
            dispatch(*step.message);
            // A handler may have ended this server's connections.
            if (!connections_.count(socket))
                return;
        }
    }
}

// The message is counted even when its handler is null, so `dispatched` can be higher than the
// number of handler calls.
void CompanionServer::dispatch(const CompanionMessage& message)
{
    ++counters_.dispatched;
    switch (message.kind) {
    case CompanionMessage::Kind::GraphWindowClosed:
        if (graph_)
            graph_->window_closed(static_cast<int>(message.value));
        break;
    case CompanionMessage::Kind::GraphWindowOpened:
        if (graph_)
            graph_->window_opened(message.value);
        break;
    case CompanionMessage::Kind::Editor:
        if (editor_)
            editor_->editor_message(message.editor_code, message.payload);
        break;
    }
}

// A second call for the same socket finds no entry and does nothing, so the timer, the reader loop
// and the disconnect handler may each call it.
void CompanionServer::close_connection(QTcpSocket* socket)
{
    auto found = connections_.find(socket);
    if (found == connections_.end())
        return;
    // Must come before abort(), which can emit disconnected and would run the handler above in the
    // middle of the close.
    socket->disconnect(this);
    found->second->idle->stop();
    // The timer may be the sender of the signal being handled: let Qt
    // delete it once control is back in the event loop.
    found->second->idle.release()->deleteLater();
    connections_.erase(found);
    socket->abort();
    // Deferred like the timer, since a signal of this very socket may be on the call stack.
    socket->deleteLater();
}

} // namespace tessary
