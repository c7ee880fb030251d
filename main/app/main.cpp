#include "app/language_dialog.h"
#include "app/main_frame.h"
#include "app/message_box_notifier.h"
#include "app/model_window.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "platform/language.h"
#include "platform/log.h"
#include "platform/places.h"
#include "platform/settings.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tessary"));
    QApplication::setOrganizationName(QStringLiteral("Tessary"));
    tessary::init_log();

    const tessary::Places places = tessary::Places::of_application();
    // `tessary FILE.mdl` opens that model.
    const QStringList arguments = QApplication::arguments();
    const QString file = arguments.size() > 1 ? QFileInfo(arguments.at(1)).absoluteFilePath() : QString();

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

    tessary::MainFrame frame;
    frame.load_palettes(places.objects_dir(), started.data_folder);
    frame.show();

    tessary::ModelWindowOptions options;
    options.data_folder = started.data_folder;
    options.program_dir = places.program_dir();
    options.grapher_program = QDir(places.program_dir()).filePath(QStringLiteral("grapher"));
    options.language_index = language->language_index();
    tessary::MessageBoxNotifier window_notifier;
    tessary::ModelWindow window(frame.palettes(), window_notifier, options);
    QObject::connect(&instance, &tessary::SingleInstance::file_requested, &window, [&window](const QString& path) {
        if (!path.isEmpty())
            window.open_file(path);
        window.showNormal();
        window.raise();
        window.activateWindow();
    });
    window.show();
    if (!file.isEmpty())
        window.open_file(file);
    // Closing the model window ends the program.
    QObject::connect(&window, &tessary::ModelWindow::closed, &app, &QApplication::quit);
    return QApplication::exec();
}
