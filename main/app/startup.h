#pragma once
// Start-up of settings and language. With no language stored (first start)
// the user is asked first; then the settings file and the data folder are
// made sure of, so that a first start leaves a working default behind: the
// entity libraries shipped beside the program are copied into a data folder
// that has none yet.

#include <QString>
#include <QStringList>

#include <functional>

namespace tessary {

class Language;
class Notifier;
class Places;
class Settings;

struct StartupResult {
    bool ok = false; // false: no language was chosen; the program ends
    bool first_start = false; // no settings file existed
    QString data_folder;
    QStringList installed_libraries; // shipped libraries copied this time
};

// `choose_language` runs the language dialog and says whether a language
// was chosen.
StartupResult start_settings_and_language(const Places& places, Settings& settings, Language& language,
    Notifier& notifier, const std::function<bool()>& choose_language);

} // namespace tessary
