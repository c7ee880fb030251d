/*
 * Starts the editor and wires it to its surroundings. Names and folders are settled first, then
 * the arguments are offered to an editor that is already running, and only if none takes them is a
 * window built. When the main program started the editor, a sender carries the window's signals
 * out as reports and a listener turns incoming commands into calls on the window. SIGTERM is
 * passed through a socket pair into the event loop, so that ending a trial happens in ordinary
 * code. After the loop a closing report is sent.
 */
#include "editor/app/editor_window.h"
#include "editor/core/command_line.h"
#include "editor/core/command_listener.h"
#include "editor/core/editor_config.h"
#include "editor/core/editor_instance.h"
#include "editor/core/editor_texts.h"
#include "editor/core/report_sender.h"
#include "platform/log.h"
#include "platform/places.h"
#include "platform/program_info.h"
#include "platform/settings.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QIcon>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <memory>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// Describes the argument for the help text; the arguments themselves are read later by
// parse_command_line().
void describe_options(QCommandLineParser& parser)
{
    parser.addPositionalArgument(QStringLiteral("entity"), QStringLiteral("An entity file (.mof or .xml) to open."),
        QStringLiteral("[entity.mof]"));
}

// A port from the environment (tests and a second session choose their own).
std::uint16_t port_from(const char* variable, std::uint16_t fallback)
{
    bool ok = false;
    // An unset or non-decimal variable leaves ok false, and the range check refuses 0 and values
    // above 65535. So "5300" gives 5300, while "70000" and "0x10" give the fallback.
    const uint port = qgetenv(variable).trimmed().toUInt(&ok, 10);
    return ok && port > 0 && port <= 65535 ? static_cast<std::uint16_t>(port) : fallback;
}

// End 0 is written by the signal handler and end 1 is watched by the event loop. It is global
// because a signal handler gets no context argument.
int termination_pipe[2] = {-1, -1};

void on_termination(int)
{
    // The value does not matter; the arrival of a byte is the message.
    const char byte = 1;
    // Only async-signal-safe calls here: the event loop does the rest.
    [[maybe_unused]] const auto written = ::write(termination_pipe[0], &byte, 1);
}

} // namespace

int main(int argc, char* argv[])
{
    // --version and --help work without a display.
    const tessary::ProgramText program_text{
        QStringLiteral("formwright"), QStringLiteral("Formwright, the entity editor of Tessary."), describe_options};
    // A value here is the exit code of an answered option. An empty optional means that the start
    // goes on.
    if (const std::optional<int> answered = tessary::answer_help_or_version(argc, argv, program_text))
        return *answered;
    QApplication app(argc, argv);
    // The same names as the main program, so both find one data folder.
    QApplication::setApplicationName(QStringLiteral("tessary"));
    QApplication::setOrganizationName(QStringLiteral("Tessary"));
    // The menu entry's name and the installed icon, for the desktop's task bar.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tessary.Formwright"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.tessary.Formwright")));
    QApplication::setApplicationDisplayName(QStringLiteral("Formwright"));

    const tessary::Places places = tessary::Places::of_application();
    const tessary::Settings settings(places.settings_file());
    const QString data_folder = settings.data_folder(places.default_data_dir());
    // Qt builds this path from the organisation and application names, so it must be asked for
    // after both are set; earlier it would give another folder.
    const QString config_dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(config_dir);

    formwright::EditorConfig config(QDir(config_dir).filePath(QStringLiteral("formwright.cfg")));
    QStringList arguments = QApplication::arguments();
    // Drops the program name, so the parser and the running editor receive just the real
    // arguments.
    arguments.removeFirst();
    // Lambdas below capture this by reference. It stays valid for them because it lives in main()
    // until the event loop has ended.
    const formwright::CommandLine line = formwright::parse_command_line(arguments, config);

    // One editor per user and editor port: a later start hands its
    // arguments to the running one and ends.
    const std::uint16_t editor_port = port_from("TESSARY_PORT_EDITOR", 5200);
    // The port is part of the name, so a session with another editor port gets an editor of its
    // own: 5200 gives "formwright:5200".
    formwright::EditorInstance instance(QStringLiteral("formwright:%1").arg(editor_port));
    // Must come before listen(): first look for a running editor, and become the one that listens
    // only if none took the arguments.
    if (instance.hand_over(arguments))
        return 0;
    if (!instance.listen())
        tessary::trace(1, 0, "formwright: no single-instance socket; a second editor will not be noticed");

    const QString language_dir = QDir(places.lang_dir()).filePath(QStringLiteral("formwright"));
    // Deleted with its contents on destruction. It is declared before the window, so it is
    // destroyed after it and the window never outlives its work folder.
    QTemporaryDir work(QDir::temp().filePath(QStringLiteral("formwright-XXXXXX")));
    formwright::EditorPaths paths;
    // An empty name stays empty, because QDir::filePath() would turn it into the path of the
    // folder itself.
    paths.language_file = line.language_file.isEmpty() ? QString() : QDir(language_dir).filePath(line.language_file);
    paths.fallback_language_file = QDir(language_dir).filePath(formwright::language_file_name(1));
    paths.config_file = config.path();
    paths.libraries_root = QDir(data_folder).filePath(QStringLiteral("ActiveLibraries"));
    paths.work_dir = work.path();

    formwright::EditorWindow window(paths);
    QObject::connect(&instance, &formwright::EditorInstance::arguments_received, &window,
        [&window, &config](const QStringList& later) {
            const formwright::CommandLine again = formwright::parse_command_line(later, config);
            window.showNormal();
            window.raise();
            window.activateWindow();
            // During a trial the window still comes forward, but the file is not opened, so the
            // entity under trial is not replaced.
            if (!again.file_to_open.isEmpty() && !window.trial_running())
                window.open_file(again.file_to_open);
            if (again.open_library_manager && !window.trial_running())
                QTimer::singleShot(100, &window, [&window] { window.open_library_manager(); });
        });

    // The link to the main program, only when it started the editor.
    std::unique_ptr<formwright::ReportSender> sender;
    std::unique_ptr<formwright::CommandListener> listener;
    if (line.linked) {
        // The sender and the listener get the same token from the environment.
        const QByteArray token = qgetenv("TESSARY_TOKEN");
        formwright::ReportSender::Options sender_options;
        sender_options.port = port_from("TESSARY_PORT_SERVER", 5100);
        sender_options.token = token;
        sender = std::make_unique<formwright::ReportSender>(
            sender_options, [](const QString& text) { tessary::trace(0, 0, "%s", qUtf8Printable(text)); });
        formwright::CommandListener::Options listener_options;
        listener_options.port = editor_port;
        listener_options.token = token;
        listener = std::make_unique<formwright::CommandListener>(listener_options);
        QObject::connect(listener.get(), &formwright::CommandListener::log_line, listener.get(),
            [](const QString& text) { tessary::trace(0, 0, "%s", qUtf8Printable(text)); });
        // Without the port the editor still works; the sheet cannot reach it.
        listener->listen();
        QObject::connect(listener.get(), &formwright::CommandListener::combination_requested, &window,
            [&window](const std::vector<editor_wire::StatePair>& pairs) { window.select_combination(pairs); });
        // If the editor was started without a language file, a request for any index leads to an
        // empty path. Otherwise the index is turned into a file name inside the language folder.
        QObject::connect(listener.get(), &formwright::CommandListener::language_requested, &window,
            [&window, &language_dir, &line](int index) {
                const QString name = line.language_file.isEmpty() ? QString() : formwright::language_file_name(index);
                window.switch_language(name.isEmpty() ? QString() : QDir(language_dir).filePath(name));
            });

        // The lambdas borrow this plain pointer; the unique_ptr keeps ownership beyond the end of
        // the event loop.
        auto* report = sender.get();
        QObject::connect(&window, &formwright::EditorWindow::trial_started, &window,
            [report](const QString& guid) { report->send(editor_wire::encode_trial_started(guid)); });
        QObject::connect(&window, &formwright::EditorWindow::trial_ended, &window,
            [report] { report->send(editor_wire::encode_trial_ended()); });
        QObject::connect(&window, &formwright::EditorWindow::library_changed, &window,
            [report](formwright::LibraryChange change, const QString& library) {
                // A change that is neither an addition nor a removal is reported as
                // library_changed.
                const editor_wire::Report code = change == formwright::LibraryChange::library_added
                    ? editor_wire::Report::library_added
                    : change == formwright::LibraryChange::library_removed ? editor_wire::Report::library_removed
                                                                           : editor_wire::Report::library_changed;
                report->send(editor_wire::encode_library_report(code, library));
            });
        QTimer::singleShot(3000, &window, [&window, report] {
            report->send(editor_wire::encode_window_handle(static_cast<std::uint32_t>(window.winId())));
        });
    }

    window.show();
    // The zero timer fires once the event loop runs, after show(). A trial starts only if the file
    // opened, a trial was asked for and the main program is linked.
    if (!line.file_to_open.isEmpty())
        QTimer::singleShot(0, &window, [&window, &line] {
            if (window.open_file(line.file_to_open) && line.start_trial && line.linked)
                window.start_trial();
        });
    // The longer delay makes this due after the timer that opens the file.
    if (line.open_library_manager)
        QTimer::singleShot(100, &window, [&window] { window.open_library_manager(); });
    // Ended by the session (logout, the main program going): a running trial
    // still ends, so "_test__" does not stay behind.
    std::unique_ptr<QSocketNotifier> termination;
    // If the pair cannot be made, no handler is installed and SIGTERM keeps its default effect.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, termination_pipe) == 0) {
        termination = std::make_unique<QSocketNotifier>(termination_pipe[1], QSocketNotifier::Read);
        QObject::connect(termination.get(), &QSocketNotifier::activated, &window, [&window] {
            char byte = 0;
            // The byte must be taken out, or the notifier would fire again for the same data.
            [[maybe_unused]] const auto read = ::read(termination_pipe[1], &byte, 1);
            window.end_trial();
            // exit(), not quit(): quit() would ask the windows, and a
            // question nobody answers would keep the editor alive.
            QApplication::exit(0);
        });
        // Installed last, when the pair exists and its reader is connected, so the handler never
        // writes to descriptor -1.
        std::signal(SIGTERM, on_termination);
    }
    const int result = QApplication::exec();
    // The sender is destroyed when main() returns, so the wait comes between the last report and
    // the return.
    if (sender) {
        sender->send(editor_wire::encode_closing());
        sender->wait_until_idle(2000);
    }
    return result;
}
