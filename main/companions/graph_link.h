#pragma once
// The client link to a companion program (the graph program on its port):
// one worker thread with a queue sends each message, in order, from its own
// copy. send() only queues, so a missing or slow companion never blocks the
// caller; a message is written completely or the connection is dropped, so
// the receiver never sees half of one.

#include <QByteArray>
#include <QHostAddress>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QTcpSocket;

namespace tessary {

// Where ready-made messages go (the graph records write into this).
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void send(QByteArray message) = 0;
};

class CompanionLink final : public MessageSink {
public:
    struct Options {
        QHostAddress host = QHostAddress(QHostAddress::LocalHost);
        std::uint16_t port = 5300;
        // The per-run token, proved on every new connection before anything
        // is sent (never sent itself). Empty: nothing is proved.
        QByteArray token;
        // Largest message accepted by the receiver, line end included.
        std::size_t max_message_bytes = 1000;
        // Messages waiting beyond this are dropped (and counted).
        std::size_t max_queued = 4096;
        int connect_timeout_ms = 2000;
        int write_timeout_ms = 5000;
        // After a failed connection, messages are dropped without a new
        // attempt until this much time has passed.
        int retry_interval_ms = 1000;
        // A companion started just now needs a moment before it listens:
        // until the first connection succeeds, connecting is retried for
        // this long (on the worker; send() still returns at once).
        int first_connect_grace_ms = 0;
        // Prefix of trace lines, so that the graph and editor links differ.
        QString name = QStringLiteral("grapher");
    };

    struct Counters {
        std::size_t sent = 0;
        std::size_t dropped = 0; // lost: no connection, queue full, failed write
        std::size_t refused = 0; // too long or empty; never sent
        std::size_t connections = 0; // successful connects so far
        std::size_t failed_connects = 0; // single connection attempts that failed
        std::size_t unproven_peers = 0; // listeners that did not prove the token
    };

    explicit CompanionLink(Options options);
    ~CompanionLink() override;

    CompanionLink(const CompanionLink&) = delete;
    CompanionLink& operator=(const CompanionLink&) = delete;

    // Queues one complete message (its line end included). Returns at once.
    // A message longer than the receiver's limit is refused whole, never cut:
    // the builders split long contents into several messages.
    void send(QByteArray message) override;
    void send_all(const std::vector<QByteArray>& messages);

    // Waits until every queued message was sent or dropped. For the last
    // messages before the program ends, and for tests.
    bool wait_until_idle(int timeout_ms);

    Counters counters() const;
    const Options& options() const { return options_; }

private:
    void run();
    bool ensure_connected(QTcpSocket& socket, std::int64_t& last_failure_ms);
    bool write_all(QTcpSocket& socket, const QByteArray& bytes);

    const Options options_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<QByteArray> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    Counters counters_;
    // A plain thread rather than a QThread: its join is a point the race
    // checker sees, and the worker needs no event loop.
    std::thread worker_;
};

// Ports and token that the companions find in their environment.
struct CompanionEnvironment {
    QByteArray token;
    std::uint16_t server_port = 5100;
    std::uint16_t editor_port = 5200;
    std::uint16_t grapher_port = 5300;

    // The caller's environment plus TESSARY_TOKEN and TESSARY_PORT_*.
    QProcessEnvironment apply(QProcessEnvironment base) const;
};

// Reads a port from an environment variable; `fallback` when it is unset or
// not a number in 1..65535.
std::uint16_t port_from_environment(const char* variable, std::uint16_t fallback);

// "tessary N": the companion's arguments for language index 1..4.
QStringList companion_arguments(int language_index);

// Starts a companion program directly (never through a shell) with its
// arguments and the token and ports in its environment. The process ends
// with this object: it is asked to finish and killed after a grace period.
class CompanionProcess {
public:
    CompanionProcess() = default;
    ~CompanionProcess();
    CompanionProcess(const CompanionProcess&) = delete;
    CompanionProcess& operator=(const CompanionProcess&) = delete;

    bool start(const QString& program, const QStringList& arguments, const CompanionEnvironment& environment);
    bool running() const;
    // Waits for the process to end by itself (after its quit message).
    bool wait_for_exit(int timeout_ms);
    QProcess* process() { return process_.get(); }

private:
    std::unique_ptr<QProcess> process_;
};

} // namespace tessary
