#pragma once
// Helpers of the link and server tests: a fake companion listening on a free
// loopback port, waiting on the event loop, and looking into the trace.

#include "platform/log.h"
#include "wire/proof.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <functional>
#include <string>

namespace tessary::testing {

// Runs the event loop until `done` holds or the bound passes; the bound
// only keeps a broken test from hanging.
inline bool wait_for(const std::function<bool()>& done, int bound_ms = 5000)
{
    QDeadlineTimer deadline(bound_ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

inline bool trace_contains(const QString& text)
{
    const LogRing& ring = log_ring();
    for (int i = 0; i < ring.count(); ++i) {
        if (ring.line_from_oldest(i).text.contains(text))
            return true;
    }
    return false;
}

// A port on which nothing listens (taken and released again).
inline quint16 closed_port()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

inline const std::string test_token = "0123abcd";

// The graph program's side of the link, driven with blocking calls. It
// proves `token` on every connection it accepts (none when empty).
class FakeGrapher {
public:
    explicit FakeGrapher(std::string token = test_token)
        : token_(std::move(token))
    {
        server_.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return server_.serverPort(); }
    QTcpServer& server() { return server_; }
    void set_token(std::string token) { token_ = std::move(token); }

    QTcpSocket* accept(int bound_ms = 5000)
    {
        if (!server_.hasPendingConnections() && !server_.waitForNewConnection(bound_ms))
            return nullptr;
        socket_ = server_.nextPendingConnection();
        if (!token_.empty() && !grapher::wire::prove_to_connector(*socket_, token_, std::max(bound_ms, 5000)))
            return nullptr;
        return socket_;
    }

    // Reads until `count` bytes arrived (or the connection ends).
    QByteArray read(qsizetype count, int bound_ms = 5000)
    {
        QByteArray out;
        if (!socket_)
            return out;
        QDeadlineTimer deadline(bound_ms);
        while (out.size() < count && !deadline.hasExpired()) {
            if (socket_->bytesAvailable() == 0
                && !socket_->waitForReadyRead(static_cast<int>(deadline.remainingTime())))
                break;
            out += socket_->read(count - out.size());
        }
        return out;
    }

    QTcpSocket* socket() { return socket_; }

private:
    std::string token_;
    QTcpServer server_;
    QTcpSocket* socket_ = nullptr;
};

} // namespace tessary::testing
