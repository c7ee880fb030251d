#include "app/display_scale.h"
#include "app/history_window.h"
#include "app/language_dialog.h"
#include "app/main_frame.h"
#include "app/manual_page.h"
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
#include "platform/program_info.h"
#include "platform/settings.h"
#include "school/school.h"
#include "school/school_options.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QStandardPaths>
#include <QUrl>

#include <cstdio>

namespace {

// One folder name per class and user, whatever characters their names hold.
QString recovery_name(const tessary::School& school)
{
    const auto& user = school.current_user();
    const QString name = user ? user->class_name + QLatin1Char('-') + user->user : QStringLiteral("anyone");
    return QString::fromLatin1(QUrl::toPercentEncoding(name));
}

void describe_options(QCommandLineParser& parser)
{
    tessary::add_school_options(parser);
    parser.addPositionalArgument(
        QStringLiteral("model"), QStringLiteral("A model file (.mdl) to open."), QStringLiteral("[model.mdl]"));
}

const tessary::ProgramText program_text{
    QStringLiteral("tessary"), QStringLiteral("Tessary, a modelling environment for schools."), describe_options};

} // namespace

int main(int argc, char* argv[])
{
    // --version and --help work without a display.
    if (const std::optional<int> answered = tessary::answer_help_or_version(argc, argv, program_text))
        return *answered;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tessary"));
    QApplication::setOrganizationName(QStringLiteral("Tessary"));
    // The menu entry's name and the installed icon, for the desktop's task bar.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tessary.Tessary"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.tessary.Tessary")));
    tessary::init_log();

    QCommandLineParser parser;
    parser.setApplicationDescription(program_text.description);
    describe_options(parser);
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

    // Large text for a projector, before the first dialog.
    tessary::apply_large_text(tessary::large_text_setting(settings));
    tessary::MessageBoxNotifier notifier;
    const tessary::StartupResult started = tessary::start_settings_and_language(places, settings, *language, notifier,
        [&] { return tessary::choose_language(*language, notifier, nullptr, !settings.contents().is_damaged()); });
    if (!started.ok)
        return 0;
    const tessary::Expected<tessary::SchoolOptions> options = tessary::school_options(parser);
    if (!options) {
        std::fprintf(stderr, "tessary: %s\n", qUtf8Printable(options.status().message()));
        return 2;
    }

    const QString data_folder = options->data_dir.isEmpty() ? started.data_folder : options->data_dir;
    // "Change user" ends a session and starts the next one at the role
    // choice; the settings, the language and the single instance stay.
    constexpr int change_user_code = 64;
    bool first_session = true;
    const auto run_session = [&]() -> int {
        tessary::MainFrame frame;
        frame.load_palettes(places.objects_dir(), data_folder);
        // F1 in the launcher opens the manual's contents in the user's language.
        tessary::add_manual_shortcut(frame, [&places, &language] {
            return tessary::manual_page(places.program_dir(), language->language_index(), QStringLiteral("index.html"));
        });
        frame.show();
        const std::unique_ptr<tessary::School> school = tessary::start_school(frame,
            {settings.path(), data_folder, QDir(places.program_dir()).filePath(QStringLiteral("examples")),
                first_session ? options->user : QString()},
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
        window_options.settings_file = settings.path();
        // Models in the school's folders, their history, and the reasoning
        // engine of logical modelling, started at the first Test.
        std::unique_ptr<tessary::PrologEngine> prolog;
        bool prolog_tried = false;
        window_options.school = school.get();
        window_options.history = &frame.history();
        window_options.judge = [&]() -> tessary::RuleJudge* {
            if (!prolog && !prolog_tried) {
                prolog_tried = true;
                auto engine = tessary::init_prolog(
                    QCoreApplication::applicationFilePath(), places.program_dir(), language->language_index());
                if (engine)
                    prolog = std::move(*engine);
                else
                    tessary::trace(1, 0, "%s", qUtf8Printable(engine.message()));
            }
            // The verdict comes in the language the user reads now.
            if (prolog)
                prolog->set_language(language->language_index());
            return prolog.get();
        };
        window_options.teacher = school->current_is_teacher();
        // The recovery copy of the open model, in the user's own folder.
        window_options.recovery_folder = QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
                                             .filePath(QStringLiteral("recovery/") + recovery_name(*school));
        tessary::ModelWindow model_window(frame.palettes(), notifier, window_options);
        // The engine starts now, so that the first Test is quick; when it cannot
        // start the program goes on and Test says why.
        window_options.judge();
        frame.set_model_window(&model_window);
        frame.set_entity_editor_starter([&model_window] { return model_window.start_entity_editor(false); });
        frame.set_user_change(
            [&model_window] { return model_window.may_leave_model(); }, [] { QApplication::exit(change_user_code); });
        // Ending the program from the frame asks about the model too; ending it
        // from the model window leaves without asking again.
        frame.set_quit_check([&model_window] { return model_window.end_session(); });
        QObject::connect(&model_window, &tessary::ModelWindow::closed, &frame, [] { QCoreApplication::exit(0); });
        frame.set_notepad(&model_window.notepad());
        frame.set_history_toggle([&model_window] {
            tessary::HistoryWindow& history = model_window.history_window();
            if (history.isVisible())
                history.hide();
            else
                history.show_current();
        });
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
        if (first_session && model_window.offer_recovery())
            show_model({});
        if (first_session && !file.isEmpty())
            show_model(file);
        return QApplication::exec();
    };
    int code = 0;
    do {
        code = run_session();
        first_session = false;
    } while (code == change_user_code);
    return code;
}
