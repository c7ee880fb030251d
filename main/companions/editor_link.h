#pragma once
// The main program's side of the link to the entity editor: it starts the
// editor with the per-run token and the ports in its environment, reads the
// editor's reports from the companion server (trial, library changes) and
// sends it the combination a trial object shows. Every name the editor
// sends is checked before it reaches a library path.

#include "companions/companion_server.h"
#include "companions/graph_link.h"
#include "wire/editor_wire.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace tessary {

class EditorLink final : public QObject, public EditorMessageHandler {
    Q_OBJECT
public:
    struct Options {
        // The editor program.
        QString program;
        std::uint16_t editor_port = port_from_environment("TESSARY_PORT_EDITOR", 5200);
        std::uint16_t grapher_port = port_from_environment("TESSARY_PORT_GRAPHER", 5300);
        // How long the first message may wait for a just-started editor.
        int start_grace_ms = 5000;
    };

    // `server` must be listening and outlive the link; the link becomes its
    // handler of the editor's messages.
    EditorLink(Options options, CompanionServer& server, QObject* parent = nullptr);
    ~EditorLink() override;

    // "tessary" n, and "lib" to open the library management.
    static QStringList editor_arguments(int language_index, bool library_manager);
    // Starts the editor for language index 1..4; false for any other index
    // (nothing is started) or when the program cannot be started.
    bool start_editor(int language_index, bool library_manager);
    qint64 last_started_pid() const { return last_pid_; }

    bool trial_running() const { return trial_running_; }
    const QString& trial_guid() const { return trial_guid_; }
    std::uint32_t editor_handle() const { return handle_; }
    std::size_t refused_messages() const { return refused_; }

    // Sends the editor the combination a trial object shows (ignored when
    // no trial runs or the pairs cannot be carried).
    void send_combination(const std::vector<std::pair<std::int32_t, std::int32_t>>& pairs);
    CompanionLink& link() { return *link_; }

    // EditorMessageHandler
    void editor_message(std::uint8_t code, const QByteArray& payload) override;

signals:
    void trial_started(const QString& guid);
    // The trial of the entity `guid` ended: its objects leave the sheet.
    void trial_ended(const QString& guid);
    void library_changed(const QString& library);
    void library_removed(const QString& library);
    void library_added(const QString& library);

private:
    Options options_;
    CompanionServer& server_;
    std::unique_ptr<CompanionLink> link_;
    bool trial_running_ = false;
    QString trial_guid_;
    std::uint32_t handle_ = 0;
    std::size_t refused_ = 0;
    qint64 last_pid_ = 0;
};

} // namespace tessary
