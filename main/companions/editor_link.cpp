/*
 * Joins both directions of traffic with the entity editor: its reports come in through the
 * companion server and leave as Qt signals, while combinations go out through a CompanionLink with
 * its own worker thread. The trial state ties the two together, as combinations are sent only
 * while a trial runs. The server's token is copied when the link is built, so it must exist by
 * then.
 */
#include "companions/editor_link.h"

#include "platform/log.h"
#include "wire/wire.h"

#include <QProcess>

namespace tessary {

EditorLink::EditorLink(Options options, CompanionServer& server, QObject* parent)
    : QObject(parent)
    , options_(std::move(options))
    , server_(server)
{
    CompanionLink::Options link_options;
    link_options.port = options_.editor_port;
    link_options.token = server_.token();
    link_options.max_message_bytes = editor_wire::max_command_bytes;
    // With 256 messages waiting, a further one is dropped; the caller is not made to wait.
    link_options.max_queued = 256;
    link_options.first_connect_grace_ms = options_.start_grace_ms;
    link_options.name = QStringLiteral("editor");
    link_ = std::make_unique<CompanionLink>(link_options);
    server_.set_editor_handler(this);
}

EditorLink::~EditorLink()
{
    // The server lives longer than this object and must not keep a pointer to it.
    server_.set_editor_handler(nullptr);
}

// Language 2 with the library manager gives "tessary", "2", "lib".
QStringList EditorLink::editor_arguments(int language_index, bool library_manager)
{
    QStringList arguments{QStringLiteral("tessary"), QString::number(language_index)};
    if (library_manager)
        arguments.append(QStringLiteral("lib"));
    return arguments;
}

bool EditorLink::start_editor(int language_index, bool library_manager)
{
    if (language_index < 1 || language_index > 4 || options_.program.isEmpty())
        return false;
    trace(0, 0, "SEND ID TO EDITOR TRUE %d", language_index);
    CompanionEnvironment environment;
    environment.token = server_.token();
    // Asked of the server itself, because it may have fallen back to a port other than the
    // configured one.
    environment.server_port = server_.port();
    environment.editor_port = options_.editor_port;
    environment.grapher_port = options_.grapher_port;
    // A local object is enough: a process started detached goes on when the QProcess is destroyed
    // on return.
    QProcess process;
    process.setProgram(options_.program);
    process.setArguments(editor_arguments(language_index, library_manager));
    process.setProcessEnvironment(environment.apply(QProcessEnvironment::systemEnvironment()));
    // The editor lives on its own: closing a model window does not end it.
    if (!process.startDetached(&last_pid_)) {
        trace(1, 0, "Cannot start %s", qUtf8Printable(options_.program));
        return false;
    }
    return true;
}

// All or nothing: one pair out of range gives up the whole message, so the editor is not sent part
// of a combination. The pair (3, 255) can be carried, (3, 256) cannot.
void EditorLink::send_combination(const std::vector<std::pair<std::int32_t, std::int32_t>>& pairs)
{
    if (!trial_running_)
        return;
    std::vector<editor_wire::StatePair> carried;
    carried.reserve(pairs.size());
    for (const auto& [attribute, state] : pairs) {
        // Ids and indexes count from 1 and travel as single bytes.
        if (attribute < 1 || attribute > 255 || state < 1 || state > 255)
            return;
        carried.emplace_back(static_cast<std::uint8_t>(attribute), static_cast<std::uint8_t>(state));
    }
    const QByteArray message = editor_wire::encode_select_combination(carried);
    // Handing on an empty message would only raise the link's count of refused ones.
    if (message.isEmpty())
        return;
    trace(0, 0, "SEND FROM BLIT SHHETOBK");
    link_->send(message);
}

// Called from the server's dispatch. A report that cannot be read changes nothing but the refused
// count.
void EditorLink::editor_message(std::uint8_t code, const QByteArray& payload)
{
    const auto report = editor_wire::read_editor_report(code, payload);
    if (!report) {
        ++refused_;
        trace(1, 0, "Editor message %u refused (%d bytes)", static_cast<unsigned>(code),
            static_cast<int>(payload.size()));
        return;
    }
    switch (report->code) {
    case editor_wire::Report::trial_started:
        // A second start replaces the first: only one trial is remembered.
        trial_running_ = true;
        trial_guid_ = report->text;
        emit trial_started(trial_guid_);
        break;
    case editor_wire::Report::trial_ended: {
        // An end without a running trial is ignored, so trial_ended is emitted at most once for
        // each start.
        if (!trial_running_)
            break;
        // Copied out because the member is cleared before the signal goes out; slots that ask
        // trial_running() then already see false.
        const QString guid = trial_guid_;
        trial_running_ = false;
        trial_guid_.clear();
        emit trial_ended(guid);
        break;
    }
    case editor_wire::Report::library_changed:
        emit library_changed(report->text);
        break;
    case editor_wire::Report::library_removed:
        emit library_removed(report->text);
        break;
    case editor_wire::Report::library_added:
        emit library_added(report->text);
        break;
    case editor_wire::Report::window_handle:
        handle_ = report->handle;
        break;
    case editor_wire::Report::closing:
        break;
    }
}

} // namespace tessary
