#pragma once
// One tessary per user: the first start listens on a local socket named for
// the user; a second start hands its command-line model file to the first
// and ends. The socket lives in the user's runtime folder, which other
// users cannot reach.

#include "wire/local_hand_over.h"

#include <QObject>
#include <QString>

namespace tessary {

class SingleInstance final : public QObject {
    Q_OBJECT
public:
    // `key` tells instances apart (tests use their own).
    explicit SingleInstance(const QString& key, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket name for the current user and `key`.
    static QString socket_name(const QString& key);

    // Sends `file` (may be empty: just raise) to a running instance.
    // True when one took it: this start should end.
    bool hand_over(const QString& file, int timeout_ms = 1000);
    // Becomes the running instance; false when the socket cannot be made.
    bool listen();

    // The longest file path a message may carry.
    static constexpr int max_message = LocalHandOver::max_message;

signals:
    // A later start asked to open `file` (empty: only raise the window).
    void file_requested(const QString& file);

private:
    LocalHandOver link_;
};

} // namespace tessary
