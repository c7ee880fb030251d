#include "app/language_dialog.h"
#include "app/main_frame.h"
#include "app/message_box_notifier.h"
#include "app/model_window.h"
#include "app/school_start.h"
#include "app/single_instance.h"
#include "app/sound_player.h"
#include "app/startup.h"
#include "app/theme_dialogs.h"
#include "app/theme_window.h"
#include "documents/history_writer.h"
#include "logic/prolog_engine.h"
#include "platform/language.h"
#include "platform/log.h"
#include "platform/places.h"
#include "platform/settings.h"
#include "school/school.h"
#include "school/school_options.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tessary"));
    QApplication::setOrganizationName(QStringLiteral("Tessary"));
    tessary::init_log();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tessary, a modelling environment for schools."));
    parser.addHelpOption();
    tessary::add_school_options(parser);
    parser.addPositionalArgument(
        QStringLiteral("model"), QStringLiteral("A model file (.mdl) to open."), QStringLiteral("[model.mdl]"));
    parser.process(app);

    const tessary::Places places = tessary::Places::of_application();
    // `tessary FILE.mdl` opens that model.
    const QStringList positional = parser.positionalArguments();
    const QString file = positional.isEmpty() ? QString() : QFileInfo(positional.first()).absoluteFilePath();

    // One instance per user and settings file: a second start hands its
    // file over and ends.
    tessary::SingleInstance instance(places.settings_file());
    if (instance.hand_over(file))
        return 0;
    if (!instance.listen())
        tessary::trace(1, 0, "Single instance: cannot listen");

    tessary::Settings settings(places.settings_file());
    auto language = std::make_shared<tessary::Language>(places.lang_dir(), &settings);
    tessary::set_current_language(language);

    tessary::MessageBoxNotifier notifier;
    const tessary::StartupResult started = tessary::start_settings_and_language(
        places, settings, *language, notifier, [&] { return tessary::choose_language(*language, notifier); });
    if (!started.ok)
        return 0;
    const tessary::Expected<tessary::SchoolOptions> options = tessary::school_options(parser);
    if (!options) {
        std::fprintf(stderr, "tessary: %s\n", qUtf8Printable(options.status().message()));
        return 2;
    }

    // The reasoning engine starts before the history writer and the windows,
    // in the order of start-up; without it the program cannot judge a
    // logical model and ends with a message. It lives until the end.
    const std::unique_ptr<tessary::PrologEngine> prolog = tessary::init_prolog(
        QCoreApplication::applicationFilePath(), places.program_dir(), language->language_index(), notifier);

    const QString data_folder = options->data_dir.isEmpty() ? started.data_folder : options->data_dir;
    tessary::MainFrame frame;
    frame.load_palettes(places.objects_dir(), data_folder);
    frame.show();
    const std::unique_ptr<tessary::School> school = tessary::start_school(frame,
        {settings.path(), data_folder, QDir(places.program_dir()).filePath(QStringLiteral("examples")), options->user},
        notifier);
    if (!school)
        return 0;

    // The theme of study, shown and hidden by the launcher's "Study Subjects".
    tessary::ThemePlaces theme_places;
    theme_places.owner_folder = school->current_user_folder();
    theme_places.browse_root = data_folder;
    theme_places.is_teacher = school->current_is_teacher();
    tessary::ThemeWindow theme_window(theme_places, notifier, std::make_unique<tessary::AudioSinkPlayer>(),
        std::make_unique<tessary::DialogThemeChooser>(), &frame.history(), nullptr,
        std::make_unique<tessary::AudioSourceRecorder>());
    frame.set_theme_window(&theme_window);

    // The model window, shown and hidden by the launcher's "Create-Test Models".
    tessary::ModelWindowOptions window_options;
    window_options.data_folder = data_folder;
    window_options.program_dir = places.program_dir();
    window_options.grapher_program = QDir(places.program_dir()).filePath(QStringLiteral("grapher"));
    window_options.language_index = language->language_index();
    tessary::ModelWindow model_window(frame.palettes(), notifier, window_options);
    frame.set_model_window(&model_window);
    frame.set_notepad(&model_window.notepad());
    const auto show_model = [&frame, &model_window](const QString& path) {
        if (!path.isEmpty())
            model_window.open_file(path);
        QAction* models = frame.launcher_action(tessary::MainFrame::Launcher::Models);
        if (!models->isChecked())
            models->trigger();
        model_window.raise();
        model_window.activateWindow();
    };
    QObject::connect(&instance, &tessary::SingleInstance::file_requested, &model_window, show_model);
    if (!file.isEmpty())
        show_model(file);
    return QApplication::exec();
}
