#pragma once
// Start-up of settings and language. With no language stored (first start)
// the user is asked first; then the settings file and the data folder are
// made sure of, so that a first start leaves a working default behind.

#include <QString>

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
};

// `choose_language` runs the language dialog and says whether a language
// was chosen.
StartupResult start_settings_and_language(const Places& places, Settings& settings, Language& language,
    Notifier& notifier, const std::function<bool()>& choose_language);

} // namespace tessary
