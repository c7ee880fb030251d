/*
 * Runs the first steps of a start in a fixed order: language, settings file, data folder, entity
 * libraries. Only the lack of a language ends it early with ok false. Damaged settings or a data
 * folder that cannot be created lead to a warning, and the start goes on.
 */
#include "app/startup.h"

#include "library/entity_library_reader.h"
#include "platform/language.h"
#include "platform/log.h"
#include "platform/notifier.h"
#include "platform/places.h"
#include "platform/settings.h"

#include <QDir>
#include <QFileInfo>

namespace tessary {

namespace {

const QString data_section = QStringLiteral("DATAPATH");
const QString data_key = QStringLiteral("DirectoryPath");

void warn(Notifier& notifier, const QString& message, const QString& path)
{
    notifier.show(message + QLatin1Char('\n') + QDir::toNativeSeparators(path), text(QStringLiteral("Warning")),
        Notifier::Buttons::Ok, Notifier::Icon::Warning);
}

// For a NUL byte the sentence carries the damaged line; undamaged contents give an empty string.
QString damage_reason(const IniFile& contents)
{
    switch (contents.damage()) {
    case IniFile::Damage::None:
        break;
    case IniFile::Damage::Unreadable:
        return text(QStringLiteral("SettingsUnreadable"));
    case IniFile::Damage::TooLarge:
        return text(QStringLiteral("SettingsTooLarge"));
    case IniFile::Damage::NulByte:
        return text(QStringLiteral("SettingsNulByte")).arg(contents.damaged_line());
    case IniFile::Damage::NotText:
        return text(QStringLiteral("SettingsNotText"));
    }
    return {};
}

} // namespace

StartupResult start_settings_and_language(const Places& places, Settings& settings, Language& language,
    Notifier& notifier, const std::function<bool()>& choose_language)
{
    StartupResult result;
    // Asked before anything below can write the file, or a first start would look like a later
    // one.
    result.first_start = !settings.exists();
    {
        const QByteArray path = settings.path().toUtf8();
        trace(0, 0, "Settings file: %s", path.constData());
    }
    // The dialog runs only when no language could be loaded. An empty choose_language counts as no
    // choice, and data_folder is then still empty.
    if (!language.load()) {
        if (!choose_language || !choose_language())
            return result;
    }

    // A damaged file is said once, with its reason, and then left as it is:
    // every later write would only fail again without saying why.
    const IniFile contents = settings.contents();
    if (contents.is_damaged()) {
        warn(notifier, text(QStringLiteral("SettingsDamaged")) + QLatin1Char('\n') + damage_reason(contents),
            settings.path());
    }
    result.data_folder = settings.data_folder(places.default_data_dir());
    // A missing or blank entry is filled with the folder in use, so the file names it from then
    // on.
    if (!contents.is_damaged() && settings.read_string(data_section, data_key).trimmed().isEmpty()) {
        if (!settings.write_string(data_section, data_key, result.data_folder))
            warn(notifier, text(QStringLiteral("The settings could not be saved.")), settings.path());
    }
    // mkpath also succeeds when the folder is already there. Libraries are copied only once the
    // folder exists.
    if (!QDir().mkpath(result.data_folder)) {
        const QByteArray path = result.data_folder.toUtf8();
        trace(2, 0, "Cannot create the data folder %s", path.constData());
        warn(notifier, text(QStringLiteral("The data folder could not be created.")), result.data_folder);
    } else {
        result.installed_libraries = install_libraries_when_missing(places, result.data_folder);
    }
    result.ok = true;
    return result;
}

} // namespace tessary
