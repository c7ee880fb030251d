// grapher: the graph program. Started by the main program as
// "grapher tessary N" (N the language number) with TESSARY_TOKEN and the
// ports in the environment.

#include "grapher/app/dispatcher.h"
#include "platform/program_info.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdlib>

namespace {

// Accepts 1 to 65535. An unset variable, text that is not a number, 0 or 70000 gives the fallback.
quint16 port_from_environment(const char* name, quint16 fallback)
{
    bool ok = false;
    int port = qEnvironmentVariableIntValue(name, &ok);
    return ok && port > 0 && port < 65536 ? static_cast<quint16>(port) : fallback;
}

void describe_options(QCommandLineParser& parser)
{
    parser.addPositionalArgument(QStringLiteral("tessary"),
        QStringLiteral("Given by the main program when it starts the graphs, with its language number."),
        QStringLiteral("[tessary N]"));
}

} // namespace

// Runs in one of two ways: with arguments it listens for the main program, without them it opens a
// single window and ends when that is closed.
int main(int argc, char* argv[])
{
    // --version and --help work without a display.
    const tessary::ProgramText text{QStringLiteral("grapher"),
        QStringLiteral("Graphs, bar charts and value tables of Tessary's running models."), describe_options};
    if (const std::optional<int> answered = tessary::answer_help_or_version(argc, argv, text))
        return *answered;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("grapher"));
    QApplication::setOrganizationName(QStringLiteral("Tessary"));
    // The dispatcher has to go on listening when its last graph window is closed, so closing
    // windows must not end the program by default.
    QApplication::setQuitOnLastWindowClosed(false);

    grapher::DispatcherSettings settings;
    settings.listen_port = port_from_environment("TESSARY_PORT_GRAPHER", 5300);
    settings.report_port = port_from_environment("TESSARY_PORT_SERVER", 5100);
    // An unset variable gives an empty token, and then no connection is accepted.
    settings.token = qEnvironmentVariable("TESSARY_TOKEN").toStdString();
    settings.language_folder = QApplication::applicationDirPath();

    const QStringList arguments = QApplication::arguments();
    bool started_by_main_program = arguments.size() > 1;
    // For "grapher tessary 2" the value at index 2 is "2". If it is missing, value() returns an
    // empty string and toInt() gives 0.
    if (started_by_main_program)
        settings.language_file = grapher::LanguageTexts::file_for_language(arguments.value(2).toInt());
    else
        settings.language_file = QStringLiteral("english2.txt");

    grapher::Dispatcher dispatcher(settings);
    if (started_by_main_program) {
        if (!dispatcher.listen())
            return 1;
    } else {
        // Started by hand: one empty window to look at.
        dispatcher.session().open_empty(3);
        // Brings back for this mode the quitting that was switched off above.
        QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    }
    return QApplication::exec();
}
