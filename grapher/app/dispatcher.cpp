/*
 * Joins two loopback TCP links to the graph windows. Bytes from an accepted socket pass the token
 * greeting, then the message decoder, then session_.apply(); the session's signals come back here
 * to open or refresh windows, found by document id. Reports travel the other way through pending_,
 * which is written out once the peer on the report port has proved the token. listen() starts both
 * links, and quitting_ stops retries, reports and message handling during shutdown.
 */
#include "grapher/app/dispatcher.h"

#include "grapher/app/graph_window.h"
#include "platform/log.h"

#include <QApplication>
#include <QDir>
#include <QHostAddress>

namespace grapher {

namespace {

// One read takes at most this much; the rest waits for the next turn of the
// event loop so that one busy peer cannot starve the windows.
constexpr qint64 read_chunk = 64 * 1024;

} // namespace

// Wires up signals and loads the first language but opens no connection; listen() does that.
Dispatcher::Dispatcher(DispatcherSettings settings, QObject* parent)
    : QObject(parent)
    , settings_(std::move(settings))
{
    connect(&server_, &QTcpServer::newConnection, this, &Dispatcher::accept_connections);
    connect(&session_, &GraphSession::window_opened, this, &Dispatcher::open_window);
    // Windows are looked up by id on each signal instead of being captured, because a window may
    // have closed since.
    connect(&session_, &GraphSession::series_changed, this, [this](int id) {
        if (auto* w = window(id))
            w->series_changed();
    });
    connect(&session_, &GraphSession::data_changed, this, [this](int id) {
        if (auto* w = window(id))
            w->data_changed();
    });
    connect(&session_, &GraphSession::markers_moved, this, [this](int id) {
        if (auto* w = window(id))
            w->markers_moved();
    });
    connect(&session_, &GraphSession::quit_requested, this, &Dispatcher::quit);
    connect(&session_, &GraphSession::language_requested, this, [this](int code) {
        // 1 Greek, 2 English: the two languages the main program can ask for.
        if (code == 1 || code == 2)
            load_language(LanguageTexts::file_for_language(code));
    });
    connect(&session_, &GraphSession::windows_requested, this, &Dispatcher::windows_requested);

    reconnect_.setInterval(settings_.reconnect_ms);
    reconnect_.setSingleShot(true);
    connect(&reconnect_, &QTimer::timeout, this, &Dispatcher::connect_reports);
    // The main program proves the token before any report goes out.
    connect(&reports_, &QTcpSocket::connected, this, [this] {
        // A new handshake replaces the one of the previous connection, so after a reconnect the
        // reports wait again until this peer has proved itself.
        reports_proof_.emplace(settings_.token);
        reports_.write(reports_proof_->challenge());
    });
    // A missing main program is retried quietly once a second.
    connect(&reports_, &QTcpSocket::disconnected, this, [this] {
        if (!quitting_)
            reconnect_.start();
    });
    // A failed attempt never reaches the connected state and so emits no "disconnected"; without
    // this handler the retries would end at the first refusal. The isActive() test leaves a wait
    // that is already running alone.
    connect(&reports_, &QTcpSocket::errorOccurred, this, [this] {
        if (!quitting_ && !reconnect_.isActive())
            reconnect_.start();
    });
    connect(&reports_, &QTcpSocket::readyRead, this, [this] {
        // Once the handshake is decided, incoming bytes are read and thrown away.
        if (!reports_proof_ || reports_proof_->state() != wire::ProvingClient::State::waiting) {
            reports_.read(read_chunk);
            return;
        }
        // Feeding single bytes lets the loop stop exactly at the byte that decides the handshake.
        while (reports_.bytesAvailable() > 0 && reports_proof_->state() == wire::ProvingClient::State::waiting) {
            char c = 0;
            if (reports_.read(&c, 1) != 1)
                break;
            reports_proof_->feed(std::string_view(&c, 1));
        }
        if (reports_proof_->state() == wire::ProvingClient::State::refused) {
            tessary::trace(1, 0, "%s", "grapher: the report port did not prove the token");
            reports_.abort();
        } else if (reports_proof_->state() == wire::ProvingClient::State::proven) {
            // The proof must enter the socket before the queued reports, which follow it on the
            // same stream.
            reports_.write(reports_proof_->proof());
            flush_reports();
        }
    });

    if (!settings_.language_file.isEmpty())
        load_language(settings_.language_file);
}

Dispatcher::~Dispatcher()
{
    // Set first, so that a report socket going down does not start the retry timer again.
    quitting_ = true;
    // The server deletes its sockets after the connection map is gone; their
    // "disconnected" must not reach it then.
    for (auto& [socket, connection] : connections_)
        socket->disconnect(this);
    // reconnect_ is declared after reports_ and so destroyed before it; a late signal from the
    // socket would reach a dead timer.
    reports_.disconnect(this);
    for (auto& [id, w] : windows_)
        delete w.data();
}

bool Dispatcher::listen()
{
    if (settings_.token.empty()) {
        tessary::trace(0, 0, "%s", "grapher: no TESSARY_TOKEN given, not listening");
        return false;
    }
    // With port 0 Qt picks a free port, which port() then returns.
    if (!server_.listen(QHostAddress::LocalHost, settings_.listen_port)) {
        tessary::trace(0, 0, "grapher: cannot listen on port %u", static_cast<unsigned>(settings_.listen_port));
        return false;
    }
    connect_reports();
    return true;
}

GraphWindow* Dispatcher::window(int id) const
{
    // Null means an unknown id or a window that was destroyed while its entry was still in the
    // map.
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : it->second.data();
}

void Dispatcher::load_language(const QString& file)
{
    if (file.isEmpty())
        return;
    texts_.load(QDir(settings_.language_folder).filePath(file));
    for (auto& [id, w] : windows_)
        if (w)
            w->apply_texts();
}

void Dispatcher::accept_connections()
{
    // One newConnection signal may stand for several waiting sockets, so the queue is drained.
    // With four connections in the map a fifth is aborted, and the loop goes on to the next.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        if (static_cast<int>(connections_.size()) >= max_connections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connections_.emplace(socket, std::make_unique<Connection>(socket, settings_.token));
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The socket is the sender of this signal, so it is deleted later and not here.
            connections_.erase(socket);
            socket->deleteLater();
        });
        // A peer that does not say the token soon is dropped.
        QTimer::singleShot(settings_.token_deadline_ms, socket, [this, socket] {
            // The socket may already have left the map and be waiting for deletion, hence the
            // lookup.
            auto it = connections_.find(socket);
            if (it != connections_.end() && it->second->greeting.state() != wire::GreetingReader::State::accepted)
                socket->abort();
        });
    }
}

void Dispatcher::read(QTcpSocket* socket)
{
    auto it = connections_.find(socket);
    if (it == connections_.end())
        return;
    Connection& connection = *it->second;
    QByteArray bytes = socket->read(read_chunk);
    std::string_view data(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (connection.greeting.state() == wire::GreetingReader::State::waiting) {
        // feed() returns how many bytes the greeting used. Messages that arrived in the same read,
        // right behind the token line, stay in data and go to the decoder below.
        data.remove_prefix(connection.greeting.feed(data));
        if (const QByteArray reply = connection.greeting.take_reply(); !reply.isEmpty())
            socket->write(reply);
    }
    switch (connection.greeting.state()) {
    case wire::GreetingReader::State::waiting:
        return;
    case wire::GreetingReader::State::refused:
        tessary::trace(1, 0, "%s", "grapher: a connection without the token was closed");
        // abort() emits "disconnected" at once, which erases the map entry, so connection must not
        // be touched after this.
        socket->abort();
        return;
    case wire::GreetingReader::State::accepted:
        break;
    }
    connection.decoder.feed(data);
    while (auto message = connection.decoder.next()) {
        session_.apply(*message);
        // A message may have led to quit(), which destroys the windows; the messages still in the
        // decoder are then dropped.
        if (quitting_)
            return;
    }
    // readyRead is not repeated for bytes already buffered, so the next turn is scheduled by hand.
    // With the socket as context the call lapses if the socket is deleted.
    if (socket->bytesAvailable() > 0)
        QTimer::singleShot(0, socket, [this, socket] { read(socket); });
}

void Dispatcher::open_window(int id)
{
    GraphDocument* document = session_.document(id);
    if (!document)
        return;
    auto* w = new GraphWindow(*document, texts_);
    windows_[id] = w;
    connect(w, &GraphWindow::closed, this, &Dispatcher::window_closed);
    send_report(wire::encode_window_opened(static_cast<std::uint32_t>(id)));
    w->show();
}

void Dispatcher::window_closed(int id)
{
    // Looked up before the erase. The closing window lives on until Qt deletes it and still refers
    // to its document, so it is given what the session hands over.
    GraphWindow* w = window(id);
    windows_.erase(id);
    if (w)
        w->adopt(session_.take(id));
    if (!quitting_)
        send_report(wire::encode_window_closed(static_cast<std::uint8_t>(id)));
}

void Dispatcher::send_report(const QByteArray& report)
{
    // When 1024 reports wait, the oldest makes room for the new one.
    if (pending_.size() >= max_pending_reports)
        pending_.pop_front();
    pending_.push_back(report);
    flush_reports();
}

void Dispatcher::flush_reports()
{
    // Both tests are needed: after a connection is lost, reports_proof_ still says proven until
    // the next one replaces it.
    if (reports_.state() != QAbstractSocket::ConnectedState || !reports_proof_
        || reports_proof_->state() != wire::ProvingClient::State::proven)
        return;
    while (!pending_.empty()) {
        reports_.write(pending_.front());
        pending_.pop_front();
    }
    reports_.flush();
}

void Dispatcher::connect_reports()
{
    if (quitting_ || reports_.state() != QAbstractSocket::UnconnectedState)
        return;
    reports_.connectToHost(QHostAddress::LocalHost, settings_.report_port);
}

void Dispatcher::windows_requested(int control)
{
    if (static_cast<wire::Control>(control) == wire::Control::close) {
        // Each close() erases an entry of windows_ through window_closed(), which would break a
        // loop over the map itself, so a copy is walked.
        std::vector<QPointer<GraphWindow>> open;
        for (auto& [id, w] : windows_)
            open.push_back(w);
        for (auto& w : open)
            if (w)
                w->close();
        return;
    }
    for (auto& [id, w] : windows_) {
        if (!w)
            continue;
        switch (static_cast<wire::Control>(control)) {
        case wire::Control::minimise:
            w->showMinimized();
            break;
        case wire::Control::restore:
            w->showNormal();
            break;
        case wire::Control::raise:
            w->showNormal();
            w->raise();
            w->activateWindow();
            break;
        default:
            break;
        }
    }
}

void Dispatcher::quit()
{
    quitting_ = true;
    server_.close();
    // The connections are silenced but stay in the map, because quit() can run inside read(),
    // which still holds a reference to one of them.
    for (auto& [socket, connection] : connections_)
        if (connection->socket)
            connection->socket->disconnect(this);
    std::vector<QPointer<GraphWindow>> open;
    for (auto& [id, w] : windows_)
        open.push_back(w);
    windows_.clear();
    // Deleting skips closeEvent(), so no closing reports are sent for these windows.
    for (auto& w : open)
        delete w.data();
    reports_.flush();
    // disconnectFromHost() lets bytes already written go out first, where abort() would discard
    // them.
    reports_.disconnectFromHost();
    QCoreApplication::quit();
}

} // namespace grapher
