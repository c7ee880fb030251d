#pragma once
// One formwright per user: the first start listens on a local socket named
// for the user; a later start hands its arguments to it and ends. The
// socket is made for the user alone, so other users of the machine cannot
// send arguments.

#include "wire/local_hand_over.h"

#include <QObject>
#include <QStringList>

namespace formwright {

class EditorInstance final : public QObject {
    Q_OBJECT
public:
    // `key` tells instances apart (tests use their own).
    explicit EditorInstance(const QString& key, QObject* parent = nullptr);
    ~EditorInstance() override;

    // The arguments travel as one line of percent-encoded words.
    static QByteArray encode_arguments(const QStringList& arguments);
    static QStringList decode_arguments(const QByteArray& line);

    // True when a running editor took `arguments`: this start should end.
    bool hand_over(const QStringList& arguments, int timeout_ms = 1000);
    // Becomes the running editor; false when the socket cannot be made.
    bool listen();

    static constexpr int max_message = tessary::LocalHandOver::max_message;

signals:
    void arguments_received(const QStringList& arguments);

private:
    tessary::LocalHandOver link_;
};

} // namespace formwright
