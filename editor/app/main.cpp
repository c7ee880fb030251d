#include "editor/app/editor_window.h"
#include "editor/core/command_line.h"
#include "editor/core/editor_config.h"
#include "editor/core/editor_texts.h"
#include "platform/places.h"
#include "platform/program_info.h"
#include "platform/settings.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QIcon>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

namespace {

void describe_options(QCommandLineParser& parser)
{
    parser.addPositionalArgument(QStringLiteral("entity"), QStringLiteral("An entity file (.mof or .xml) to open."),
        QStringLiteral("[entity.mof]"));
}

} // namespace

int main(int argc, char* argv[])
{
    // --version and --help work without a display.
    const tessary::ProgramText text{
        QStringLiteral("formwright"), QStringLiteral("Formwright, the entity editor of Tessary."), describe_options};
    if (const std::optional<int> answered = tessary::answer_help_or_version(argc, argv, text))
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
    const QString config_dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(config_dir);

    formwright::EditorConfig config(QDir(config_dir).filePath(QStringLiteral("formwright.cfg")));
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    const formwright::CommandLine line = formwright::parse_command_line(arguments, config);

    const QString language_dir = QDir(places.lang_dir()).filePath(QStringLiteral("formwright"));
    QTemporaryDir work(QDir::temp().filePath(QStringLiteral("formwright-XXXXXX")));
    formwright::EditorPaths paths;
    paths.language_file = line.language_file.isEmpty() ? QString() : QDir(language_dir).filePath(line.language_file);
    paths.fallback_language_file = QDir(language_dir).filePath(formwright::language_file_name(1));
    paths.config_file = config.path();
    paths.libraries_root = QDir(data_folder).filePath(QStringLiteral("ActiveLibraries"));
    paths.work_dir = work.path();

    formwright::EditorWindow window(paths);
    window.show();
    if (!line.file_to_open.isEmpty())
        QTimer::singleShot(0, &window, [&window, &line] { window.open_file(line.file_to_open); });
    if (line.open_library_manager)
        QTimer::singleShot(100, &window, [&window] { window.open_library_manager(); });
    return QApplication::exec();
}
