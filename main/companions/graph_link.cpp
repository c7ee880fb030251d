/*
 * Sends messages to a companion from a worker thread, and starts companion programs with the token
 * and ports in their environment. Callers only queue messages; the worker takes them in order,
 * connects when needed, proves the token and writes. A message that cannot be delivered is counted
 * and dropped, not queued again. The mutex guards the queue, the counters and the busy and
 * stopping flags, while the socket belongs to the worker alone; network waits happen outside the
 * lock, so they do not hold up send().
 */
#include "companions/graph_link.h"

#include "platform/log.h"
#include "wire/proof.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTcpSocket>

#include <chrono>
#include <cstdlib>

#include <pthread.h>

namespace tessary {

namespace {

// A short, printable view of a binary message for the log.
QByteArray printable(const QByteArray& bytes)
{
    // Counts input bytes: sixty unprintable ones become 240 characters, four for each.
    constexpr qsizetype shown = 60;
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size() && i < shown; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // The backslash is escaped too, so one in the log always begins an escape: byte 10 is
        // shown as \x0a, a backslash as \x5c.
        if (c >= 32 && c < 127 && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += QByteArray::number(c, 16).rightJustified(2, '0');
        }
    }
    if (bytes.size() > shown)
        out += "...";
    return out;
}

// The steady clock does not jump when the system time is set, so the retry pause keeps its length.
std::int64_t now_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// The thread starts in the body, when the members are already initialised. Both threads read
// options_ without the lock, so it must not change afterwards.
CompanionLink::CompanionLink(Options options)
    : options_(std::move(options))
{
    worker_ = std::thread([this] {
        // The name shows in debuggers and the race checker's reports (15 bytes at most).
        pthread_setname_np(pthread_self(), ("link-" + options_.name.toStdString()).substr(0, 15).c_str());
        run();
    });
}

// Blocks until the worker has finished the connect or write it is in; messages still queued are
// dropped.
CompanionLink::~CompanionLink()
{
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so the change cannot fall between the worker's test of its condition
        // and its going to sleep, where the wake-up would be lost.
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

// Returns without waiting for the network and reports a failure only through the counters and the
// log. When the queue is full the new message is dropped and the older ones stay.
void CompanionLink::send(QByteArray message)
{
    std::unique_lock lock(mutex_);
    if (message.isEmpty() || static_cast<std::size_t>(message.size()) > options_.max_message_bytes) {
        ++counters_.refused;
        const auto size = message.size();
        lock.unlock();
        trace(2, 0, "%s: message of %lld bytes refused (limit %zu)", qUtf8Printable(options_.name),
            static_cast<long long>(size), options_.max_message_bytes);
        return;
    }
    if (queue_.size() >= options_.max_queued) {
        ++counters_.dropped;
        lock.unlock();
        trace(2, 0, "%s: send queue full, message dropped", qUtf8Printable(options_.name));
        return;
    }
    queue_.push_back(std::move(message));
    lock.unlock();
    wake_.notify_one();
}

// Each message is judged alone, so a refused one does not stop those after it. Messages from other
// threads may come in between.
void CompanionLink::send_all(const std::vector<QByteArray>& messages)
{
    for (const auto& message : messages)
        send(message);
}

// The busy flag is needed because the queue is already empty while the last message is being
// written. True means nothing is pending, not that all was delivered; counters() tells that.
bool CompanionLink::wait_until_idle(int timeout_ms)
{
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return queue_.empty() && !busy_; });
}

CompanionLink::Counters CompanionLink::counters() const
{
    std::lock_guard lock(mutex_);
    return counters_;
}

void CompanionLink::run()
{
    // The socket lives and dies on this thread; it uses the blocking calls,
    // which need no event loop.
    QTcpSocket socket;
    // The companion has nothing to say on this connection; whatever it
    // sends is read and dropped within a bounded buffer.
    socket.setReadBufferSize(64 * 1024);
    // The time counts only once ever_failed is set, so the first message is not held back by the
    // retry pause.
    std::int64_t last_failure_ms = 0;
    bool ever_failed = false;
    int attempt = 0;
    for (;;) {
        QByteArray message;
        {
            std::unique_lock lock(mutex_);
            // Cleared at the top of the loop, so that the `continue` paths below are covered as
            // well.
            busy_ = false;
            if (queue_.empty())
                idle_.notify_all();
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Stopping goes before queued messages; what is left is counted as dropped after the
            // loop.
            if (stopping_)
                break;
            message = std::move(queue_.front());
            queue_.pop_front();
            // Set under the same lock as the pop, so wait_until_idle() cannot see an empty queue
            // and an idle worker while a message is in hand.
            busy_ = true;
        }
        ++attempt;
        const bool was_connected = socket.state() == QAbstractSocket::ConnectedState;
        // Soon after a failure, messages are dropped at once and do not each wait for a connect
        // timeout. With an interval of 1000 ms, one taken 400 ms after the failure is dropped, and
        // one at 1000 ms tries to connect again.
        if (!was_connected && ever_failed && now_ms() - last_failure_ms < options_.retry_interval_ms) {
            std::lock_guard lock(mutex_);
            ++counters_.dropped;
            continue;
        }
        if (!ensure_connected(socket, last_failure_ms)) {
            ever_failed = true;
            std::lock_guard lock(mutex_);
            ++counters_.dropped;
            continue;
        }
        if (was_connected) {
            trace(0, 0, "MONO SEND sockect%d", attempt);
            trace(0, 0, "MONO SEND %s", printable(message).constData());
        }
        const bool written = write_all(socket, message);
        socket.readAll();
        if (written) {
            if (was_connected)
                trace(0, 0, "SEND SUCCESFULL");
            else
                trace(0, 0, "OK SEND %s", printable(message).constData());
            std::lock_guard lock(mutex_);
            ++counters_.sent;
        } else {
            trace(2, 0, "FAILURE WHILE SEND ");
            // A message cut halfway would shift the receiver's framing:
            // drop the connection so that the next message starts afresh.
            socket.abort();
            ever_failed = true;
            last_failure_ms = now_ms();
            std::lock_guard lock(mutex_);
            ++counters_.dropped;
        }
    }
    socket.abort();
    std::lock_guard lock(mutex_);
    // With this, each message that got into the queue ends up counted as either sent or dropped.
    counters_.dropped += queue_.size();
    queue_.clear();
    busy_ = false;
    idle_.notify_all();
}

// Runs on the worker thread. Repeated tries are made only while no connection has ever succeeded;
// later, one failed try is enough to give up.
bool CompanionLink::ensure_connected(QTcpSocket& socket, std::int64_t& last_failure_ms)
{
    if (socket.state() == QAbstractSocket::ConnectedState)
        return true;
    bool never_connected = false;
    {
        std::lock_guard lock(mutex_);
        never_connected = counters_.connections == 0;
    }
    // A deadline of 0 has already expired, so the loop then ends after its first failed try.
    QDeadlineTimer grace(never_connected ? options_.first_connect_grace_ms : 0);
    bool connected = false;
    for (;;) {
        // Clears what the previous try left, as connectToHost needs an unconnected socket.
        socket.abort();
        socket.connectToHost(options_.host, options_.port);
        connected = socket.waitForConnected(options_.connect_timeout_ms);
        if (connected)
            break;
        {
            std::lock_guard lock(mutex_);
            ++counters_.failed_connects;
            // Looking at stopping_ after each failure keeps the destructor from waiting for the
            // whole grace period.
            if (stopping_ || grace.hasExpired())
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!connected) {
        trace(2, 0, "FAILURE WHILE CONNECT SOCKET ");
        socket.abort();
        last_failure_ms = now_ms();
        return false;
    }
    trace(0, 0, "ALLES KLAR MIT CONNECT END FTIME%s", qUtf8Printable(QString::number(options_.port)));
    // An empty token skips the proof. A connection is counted only after it, so a peer that fails
    // does not use up the grace for the first connect.
    if (!options_.token.isEmpty()
        && !grapher::wire::prove_to_listener(socket, options_.token.toStdString(), options_.write_timeout_ms)) {
        // Whoever listens there does not hold the token: it gets nothing.
        trace(2, 0, "The peer on port %d did not prove the token", int(options_.port));
        {
            std::lock_guard lock(mutex_);
            ++counters_.unproven_peers;
        }
        socket.abort();
        last_failure_ms = now_ms();
        return false;
    }
    std::lock_guard lock(mutex_);
    ++counters_.connections;
    return true;
}

// False can also mean that part of the message has gone out, which is why the caller then drops
// the connection.
bool CompanionLink::write_all(QTcpSocket& socket, const QByteArray& bytes)
{
    // QTcpSocket keeps everything it accepts in its own buffer; waiting until
    // that buffer is empty means every byte reached the kernel.
    if (socket.write(bytes) != bytes.size())
        return false;
    // One deadline covers the whole message: each wait gets only the time that is left, so many
    // small writes cannot stretch it.
    QDeadlineTimer deadline(options_.write_timeout_ms);
    while (socket.bytesToWrite() > 0) {
        if (socket.state() != QAbstractSocket::ConnectedState)
            return false;
        if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())) || deadline.hasExpired()) {
            // A wait that failed or ended late does no harm if the buffer has emptied in the
            // meantime.
            if (socket.bytesToWrite() > 0)
                return false;
        }
    }
    return socket.state() == QAbstractSocket::ConnectedState;
}

// Works on its own copy of `base`; insert replaces a value of the same name, so these win over
// inherited ones.
QProcessEnvironment CompanionEnvironment::apply(QProcessEnvironment base) const
{
    base.insert(QStringLiteral("TESSARY_TOKEN"), QString::fromLatin1(token));
    base.insert(QStringLiteral("TESSARY_PORT_SERVER"), QString::number(server_port));
    base.insert(QStringLiteral("TESSARY_PORT_EDITOR"), QString::number(editor_port));
    base.insert(QStringLiteral("TESSARY_PORT_GRAPHER"), QString::number(grapher_port));
    return base;
}

// An unset or empty variable gives the fallback silently, a bad one also logs it. " 5200 " is
// trimmed and gives 5200; "0", "70000" and "abc" give the fallback.
std::uint16_t port_from_environment(const char* variable, std::uint16_t fallback)
{
    const QByteArray value = qgetenv(variable);
    if (value.isEmpty())
        return fallback;
    bool ok = false;
    const uint port = value.trimmed().toUInt(&ok, 10);
    if (!ok || port == 0 || port > 65535) {
        trace(2, 0, "%s: not a port number, %u used", variable, static_cast<unsigned>(fallback));
        return fallback;
    }
    return static_cast<std::uint16_t>(port);
}

// An index outside 1 to 4 is replaced by 2, so 7 gives "tessary", "2"; EditorLink::start_editor
// refuses such an index.
QStringList companion_arguments(int language_index)
{
    if (language_index < 1 || language_index > 4)
        language_index = 2;
    return {QStringLiteral("tessary"), QString::number(language_index)};
}

// The child ends with this object, unlike the detached editor. It gets two seconds to end by
// itself and is then killed, so this can block for about four seconds.
CompanionProcess::~CompanionProcess()
{
    if (!process_ || process_->state() == QProcess::NotRunning)
        return;
    process_->terminate();
    if (!process_->waitForFinished(2000)) {
        process_->kill();
        process_->waitForFinished(2000);
    }
}

// While a child is running this returns true and ignores the new program and arguments. Otherwise
// it blocks for up to five seconds until the start is known to have worked or failed.
bool CompanionProcess::start(
    const QString& program, const QStringList& arguments, const CompanionEnvironment& environment)
{
    if (running())
        return true;
    process_ = std::make_unique<QProcess>();
    process_->setProgram(program);
    process_->setArguments(arguments);
    process_->setProcessEnvironment(environment.apply(QProcessEnvironment::systemEnvironment()));
    // The child writes to this program's own output and error streams.
    process_->setProcessChannelMode(QProcess::ForwardedChannels);
    process_->start();
    if (!process_->waitForStarted(5000)) {
        trace(2, 0, "cannot start %s: %s", qUtf8Printable(program), qUtf8Printable(process_->errorString()));
        process_.reset();
        return false;
    }
    trace(0, 0, "started %s", qUtf8Printable(program));
    return true;
}

bool CompanionProcess::running() const
{
    return process_ && process_->state() != QProcess::NotRunning;
}

// Blocks the calling thread; false means the child was still running when the time was up.
bool CompanionProcess::wait_for_exit(int timeout_ms)
{
    if (!running())
        return true;
    return process_->waitForFinished(timeout_ms);
}

} // namespace tessary
