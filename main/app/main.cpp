#include "app/language_dialog.h"
#include "app/main_frame.h"
#include "app/message_box_notifier.h"
#include "app/school_start.h"
#include "app/sound_player.h"
#include "app/startup.h"
#include "app/theme_dialogs.h"
#include "app/theme_window.h"
#include "documents/history_writer.h"
#include "platform/language.h"
#include "platform/log.h"
#include "platform/places.h"
#include "platform/settings.h"
#include "school/school.h"
#include "school/school_options.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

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
    parser.process(app);

    const tessary::Places places = tessary::Places::of_application();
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
    return QApplication::exec();
}
