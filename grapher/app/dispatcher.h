#pragma once
// The dispatcher: listens for the main program on 127.0.0.1, checks each
// connection's token, feeds the messages into the session, keeps one graph
// window per document and reports openings and closings back.

#include "grapher/core/graph_session.h"
#include "grapher/core/language_texts.h"
#include "wire/proof.h"
#include "wire/wire.h"

#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <optional>

#include <deque>
#include <map>
#include <memory>
#include <optional>

namespace grapher {

class GraphWindow;

struct DispatcherSettings {
    quint16 listen_port = 5300;
    quint16 report_port = 5100;
    std::string token; // empty: nothing is accepted
    QString language_folder; // where grapher's language files are
    QString language_file; // file name in that folder; empty for none
    int token_deadline_ms = 5000; // a peer that has not said the token by then is dropped
    int reconnect_ms = 1000; // between attempts to reach the main program
};

class Dispatcher : public QObject {
    Q_OBJECT
public:
    // Connections served at once; more are closed at once.
    static constexpr int max_connections = 4;
    // Reports kept while the main program is unreachable.
    static constexpr std::size_t max_pending_reports = 1024;

    explicit Dispatcher(DispatcherSettings settings, QObject* parent = nullptr);
    ~Dispatcher() override;

    bool listen();
    quint16 port() const { return server_.serverPort(); }
    GraphSession& session() { return session_; }
    GraphWindow* window(int id) const;
    void load_language(const QString& file);
    void quit();

private:
    struct Connection {
        QPointer<QTcpSocket> socket;
        wire::GreetingReader greeting;
        wire::MessageDecoder decoder;
        explicit Connection(QTcpSocket* s, std::string token)
            : socket(s)
            , greeting(std::move(token))
        {
        }
    };

    void accept_connections();
    void read(QTcpSocket* socket);
    void open_window(int id);
    void window_closed(int id);
    void send_report(const QByteArray& report);
    void flush_reports();
    void connect_reports();
    void windows_requested(int control);

    DispatcherSettings settings_;
    QTcpServer server_;
    GraphSession session_;
    LanguageTexts texts_;
    std::map<QTcpSocket*, std::unique_ptr<Connection>> connections_;
    std::map<int, QPointer<GraphWindow>> windows_;
    QTcpSocket reports_;
    // The handshake of the report connection; reports wait until it proved.
    std::optional<wire::ProvingClient> reports_proof_;
    QTimer reconnect_;
    std::deque<QByteArray> pending_;
    bool quitting_ = false;
};

} // namespace grapher
