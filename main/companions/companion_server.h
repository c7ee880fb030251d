#pragma once
// The companion message server: the entity editor and the graph program
// report back over TCP on the loopback address. Every connection first
// proves the per-run token; then each message is handed on by its first
// byte (1 the editor, 2 the graph program). A message's end is found from
// its kind and its lengths, so several messages on one connection are all
// read, and nothing a peer sends can make a read unbounded.

#include "wire/proof.h"
#include "wire/wire.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace tessary {

// One message as it arrives from a companion.
struct CompanionMessage {
    enum class Kind { GraphWindowClosed, GraphWindowOpened, Editor };
    Kind kind = Kind::Editor;
    std::uint32_t value = 0; // window number, or window handle
    std::uint8_t editor_code = 0; // the editor's message code
    QByteArray payload; // the editor's text or handle bytes
};

struct CompanionParse {
    enum class Status { Complete, NeedMore, Unknown };
    Status status = Status::NeedMore;
    std::size_t used = 0; // bytes of this message (Complete only)
    std::optional<CompanionMessage> message;
};

// Finds the first message in `data` by its first bytes and lengths.
CompanionParse parse_companion_message(std::string_view data);

// The reading side of one connection: the token line first, then messages
// split by their kind and lengths. Append what the socket gives (at most
// room() bytes), then take steps until one says more bytes are needed.
class CompanionReader {
public:
    struct Step {
        enum class Kind { NeedMore, TokenRefused, Message, Unsplittable };
        Kind kind = Kind::NeedMore;
        std::optional<CompanionMessage> message; // Message
        std::size_t dropped = 0; // Unsplittable: buffered bytes with no length to go by
    };

    CompanionReader(const QByteArray& token, std::size_t max_buffered);

    // Bytes the buffer still takes; 0 when it is full.
    std::size_t room() const;
    std::size_t buffered() const { return static_cast<std::size_t>(buffer_.size()); }
    // Empties a full buffer (no message we know is that long); returns the
    // bytes dropped.
    std::size_t drop_buffer();
    void append(const QByteArray& block);
    // The next thing the buffered bytes say. After TokenRefused the
    // connection is to be closed.
    Step next();
    bool token_accepted() const;
    // The answer to the peer's challenge, to be written back once.
    QByteArray take_reply() { return greeting_.take_reply(); }

private:
    grapher::wire::GreetingReader greeting_;
    QByteArray buffer_;
    std::size_t max_buffered_;
};

// The reactions to the graph program's reports (the graph records).
class GraphReportHandler {
public:
    virtual ~GraphReportHandler() = default;
    virtual void window_closed(int id) = 0;
    virtual void window_opened(std::uint32_t handle) = 0;
};

// The reactions to the editor's messages (trial, library changes).
class EditorMessageHandler {
public:
    virtual ~EditorMessageHandler() = default;
    virtual void editor_message(std::uint8_t code, const QByteArray& payload) = 0;
};

// A fresh random token for one run of the program (hex text).
QByteArray make_companion_token();

class CompanionServer final : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::uint16_t port = 5100;
        // When the port is taken (another session on the machine), listen
        // on a free one instead; port() says which.
        bool fall_back_to_free_port = true;
        // The per-run token every connection must send first; when empty,
        // start() makes one (there is no server without a token).
        QByteArray token;
        int max_clients = 20;
        // A connection that has not proved the token within this time is
        // closed, so strangers cannot hold every slot.
        int idle_timeout_ms = 10000;
        // Bytes kept per connection while a message is incomplete.
        std::size_t max_buffered = 1024;
    };

    struct Counters {
        std::size_t accepted = 0;
        std::size_t refused_full = 0;
        std::size_t refused_token = 0;
        std::size_t dispatched = 0;
        std::size_t ignored_bytes = 0;
        std::size_t timed_out = 0;
        std::size_t received_bytes = 0; // read from every connection, token included
    };

    CompanionServer(
        Options options, GraphReportHandler* graph, EditorMessageHandler* editor, QObject* parent = nullptr);
    ~CompanionServer() override;

    // Listens on 127.0.0.1. A failure is written to the status list and
    // beeps; the program goes on without the companions' reports.
    bool start();
    bool listening() const;
    std::uint16_t port() const;
    const QByteArray& token() const { return options_.token; }
    int connected_clients() const { return static_cast<int>(connections_.size()); }

    // The developer's view of the socket events (bounded).
    const QStringList& status() const { return status_; }
    const Counters& counters() const { return counters_; }

    void set_beep(std::function<void()> beep) { beep_ = std::move(beep); }
    // The handlers may come after the server (the graph records are made
    // once the graph program is started); null ignores that sender.
    void set_graph_handler(GraphReportHandler* graph) { graph_ = graph; }
    void set_editor_handler(EditorMessageHandler* editor) { editor_ = editor; }

private:
    struct Connection;

    void add_status(const QString& line, bool to_trace = true);
    void on_new_connection();
    void on_ready_read(QTcpSocket* socket);
    void close_connection(QTcpSocket* socket);
    void dispatch(const CompanionMessage& message);

    Options options_;
    GraphReportHandler* graph_;
    EditorMessageHandler* editor_;
    std::unique_ptr<QTcpServer> server_;
    std::map<QTcpSocket*, std::unique_ptr<Connection>> connections_;
    QStringList status_;
    Counters counters_;
    std::function<void()> beep_;
};

} // namespace tessary
