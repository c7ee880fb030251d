#include "app/language_dialog.h"
#include "app/main_frame.h"
#include "app/message_box_notifier.h"
#include "app/startup.h"
#include "platform/language.h"
#include "platform/log.h"
#include "platform/places.h"
#include "platform/settings.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tessary"));
    QApplication::setOrganizationName(QStringLiteral("Tessary"));
    tessary::init_log();

    const tessary::Places places = tessary::Places::of_application();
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
    return QApplication::exec();
}
