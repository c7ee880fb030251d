#pragma once
// The editor's reports to the main program: one worker thread with a
// bounded queue sends each message, in order, from its own copy, over one
// connection to 127.0.0.1 that starts with the per-run token. A missing main
// program costs one failed connect per message and never blocks the window:
// the message is dropped (and counted) and the next one tries again.

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace formwright {

class ReportSender {
public:
    struct Options {
        std::uint16_t port = 5100;
        QByteArray token;
        std::size_t max_queued = 256;
        int connect_timeout_ms = 2000;
        int write_timeout_ms = 3000;
    };

    struct Counters {
        std::size_t sent = 0;
        std::size_t dropped = 0;
        std::size_t connections = 0;
    };

    // `log` receives one line per connection event; it is called on the
    // worker thread.
    explicit ReportSender(Options options, std::function<void(const QString&)> log = {});
    ~ReportSender();
    ReportSender(const ReportSender&) = delete;
    ReportSender& operator=(const ReportSender&) = delete;

    // Queues one message; an empty one (refused by its encoder) is ignored.
    void send(QByteArray message);
    // Waits until the queue is empty and nothing is being sent.
    bool wait_until_idle(int timeout_ms);
    Counters counters() const;

private:
    void run();

    const Options options_;
    const std::function<void(const QString&)> log_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<QByteArray> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    Counters counters_;
    std::thread worker_;
};

} // namespace formwright
