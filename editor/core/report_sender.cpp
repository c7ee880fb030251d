/*
 * A worker thread takes messages from a bounded queue and writes them one at a time over a single
 * local TCP connection. Callers touch just the queue and the counters, both under mutex_, so
 * send() does not wait for the network. run() owns the socket, connects when a message needs it,
 * and counts a message it cannot deliver as dropped instead of retrying it. The destructor lets
 * the worker empty the queue before joining it.
 */
#include "editor/core/report_sender.h"

#include "wire/proof.h"
#include "wire/wire.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>

#include <chrono>

namespace formwright {

namespace {

bool write_all(QTcpSocket& socket, const QByteArray& bytes, int timeout_ms)
{
    if (socket.write(bytes) != bytes.size())
        return false;
    QDeadlineTimer deadline(timeout_ms);
    while (socket.bytesToWrite() > 0) {
        if (socket.state() != QAbstractSocket::ConnectedState || deadline.hasExpired())
            return false;
        // remainingTime() shrinks on each pass, so several partial writes share one timeout_ms
        // instead of getting a full one each.
        socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()));
    }
    return socket.state() == QAbstractSocket::ConnectedState;
}

} // namespace

ReportSender::ReportSender(Options options, std::function<void(const QString&)> log)
    : options_(std::move(options))
    , log_(std::move(log))
{
    // Started in the body, once every member exists, because run() uses the mutex, the queue and
    // the options at once.
    worker_ = std::thread([this] { run(); });
}

ReportSender::~ReportSender()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void ReportSender::send(QByteArray message)
{
    if (message.isEmpty())
        return;
    {
        std::lock_guard lock(mutex_);
        // A full queue refuses the newest message; those already waiting keep their place and
        // order.
        if (queue_.size() >= options_.max_queued) {
            ++counters_.dropped;
            return;
        }
        queue_.push_back(std::move(message));
    }
    wake_.notify_one();
}

bool ReportSender::wait_until_idle(int timeout_ms)
{
    std::unique_lock lock(mutex_);
    // An empty queue is not enough: the last message has left it while still being written, and
    // busy_ covers that gap. True does not mean delivered, since dropped messages also leave the
    // sender idle.
    return idle_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return queue_.empty() && !busy_; });
}

ReportSender::Counters ReportSender::counters() const
{
    std::lock_guard lock(mutex_);
    return counters_;
}

void ReportSender::run()
{
    // The socket belongs to this thread alone; it has no event loop, so it
    // is driven by the blocking waits.
    auto socket = std::make_unique<QTcpSocket>();
    auto say = [this](const QString& line) {
        if (log_)
            log_(line);
    };
    for (;;) {
        QByteArray message;
        {
            std::unique_lock lock(mutex_);
            busy_ = false;
            if (queue_.empty())
                idle_.notify_all();
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty())
                break; // stopping with nothing left
            message = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
        }
        // A connection the main program closed shows only when it is polled.
        if (socket->state() == QAbstractSocket::ConnectedState) {
            // The zero timeout makes this a poll. Whatever the main program sent is read and
            // thrown away.
            socket->waitForReadyRead(0);
            socket->readAll();
        }
        if (socket->state() != QAbstractSocket::ConnectedState) {
            socket->abort();
            socket->connectToHost(QHostAddress(QHostAddress::LocalHost), options_.port);
            if (!socket->waitForConnected(options_.connect_timeout_ms)
                || !grapher::wire::prove_to_listener(
                    *socket, options_.token.toStdString(), options_.write_timeout_ms)) {
                // Logged before mutex_ is taken, so the callback may call counters() without
                // deadlock.
                say(QStringLiteral("Η σύνδεση δεν είναι εφικτή. Error #%1").arg(socket->error()));
                socket->abort();
                std::lock_guard lock(mutex_);
                ++counters_.dropped;
                continue;
            }
            say(QStringLiteral("Η σύνδεση με τον tessary είναι επιτυχής"));
            std::lock_guard lock(mutex_);
            ++counters_.connections;
        }
        if (!write_all(*socket, message, options_.write_timeout_ms)) {
            say(QStringLiteral("Exception during send: %1").arg(socket->errorString()));
            socket->abort();
            std::lock_guard lock(mutex_);
            ++counters_.dropped;
            continue;
        }
        say(QStringLiteral("Send OK"));
        std::lock_guard lock(mutex_);
        ++counters_.sent;
    }
    socket->abort();
}

} // namespace formwright
