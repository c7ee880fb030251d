/*
 * Turns a section and key into display text, using a table read from one INI file. A stored or
 * newly chosen file name goes through read_table, which flattens the file into a hash; text() then
 * answers from that hash under the same mutex and falls back to the key. A second mutex guards the
 * process-wide pointer behind the free text() function, which returns the key itself until
 * set_current_language has been called.
 */
#include "platform/language.h"

#include "platform/ini_file.h"
#include "platform/log.h"
#include "platform/settings.h"

#include <QDir>

#include <array>

namespace tessary {

namespace {

const QString language_section = QStringLiteral("LANGUAGE");
const QString default_key = QStringLiteral("Default");

struct KnownLanguage {
    const char16_t* file_name;
    const char16_t* display_name;
};

// In index order 1..4.
constexpr std::array<KnownLanguage, 4> known_languages{{
    {u"Greek.txt", u"Greek"},
    {u"english.txt", u"English"},
    {u"french.txt", u"France"},
    {u"portuguese.txt", u"Portugal"},
}};

// Folds both halves, so read_table and text() agree whatever the letter case. The line break keeps
// pairs apart: "ab" with "c" and "a" with "bc" would otherwise give the same id.
QString table_key(const QString& section, const QString& key)
{
    return section.toCaseFolded() + QLatin1Char('\n') + key.toCaseFolded();
}

std::mutex current_mutex;
std::shared_ptr<Language> current;

} // namespace

Language::Language(QString lang_dir, Settings* settings)
    : lang_dir_(std::move(lang_dir))
    , settings_(settings)
{
}

bool Language::load()
{
    const QString stored = settings_ ? settings_->read_string(language_section, default_key).trimmed() : QString();
    if (stored.isEmpty())
        return false;
    // read_table joins the name to lang_dir_, so only a bare name may pass. On refusal the file
    // name and table in use stay as they were.
    if (!is_bare_file_name(stored)) {
        const QByteArray name = stored.toUtf8();
        trace(2, 2, "Language file name with a folder part ignored: %s", name.constData());
        return false;
    }
    read_table(stored);
    return true;
}

void Language::read_table(const QString& file_name)
{
    const IniFile ini = IniFile::load(QDir(lang_dir_).filePath(file_name));
    QHash<QString, QString> table;
    for (const QString& section : ini.section_names()) {
        for (const auto& [key, value] : ini.section_entries(section)) {
            // The first entry of a key wins, as in every lookup of the file.
            const QString id = table_key(section, key);
            if (!table.contains(id))
                table.insert(id, value);
        }
    }
    // The file is parsed into a local table before the lock is taken, so lookups on other threads
    // wait only for the swap and see name and table change together. The name is kept even when
    // the file gave no entries; text() then returns its keys.
    std::lock_guard lock(mutex_);
    file_name_ = file_name;
    table_ = std::move(table);
}

bool Language::set_language(const QString& file_name)
{
    if (!is_bare_file_name(file_name))
        return false;
    read_table(file_name);
    // The new table is already in use here. Without a settings object the result is false although
    // the language has changed.
    return settings_ != nullptr && settings_->write_string(language_section, default_key, file_name);
}

bool Language::set_language_index(int index)
{
    const QString name = file_name_of(index);
    return !name.isEmpty() && set_language(name);
}

int Language::language_index() const
{
    return index_of(file_name());
}

void Language::next_language()
{
    // Indexed by the current language: slot 1 (greek) holds french, slot 2 (english) holds greek.
    // Slot 0 only fills the place, since no_language is filtered out below.
    static constexpr std::array<int, 5> following{no_language, french, greek, portuguese, english};
    const int index = language_index();
    if (index != no_language)
        set_language_index(following[static_cast<size_t>(index)]);
}

QString Language::file_name() const
{
    std::lock_guard lock(mutex_);
    return file_name_;
}

QString Language::display_name() const
{
    const int index = language_index();
    if (index == no_language)
        return QStringLiteral("None");
    // Language indexes start at 1 and the array at 0, so greek (1) reads element 0. index_of gives
    // only 0 to 4, and 0 has returned above.
    return QString::fromUtf16(known_languages[static_cast<size_t>(index - 1)].display_name);
}

QString Language::text(const QString& section, const QString& key) const
{
    std::lock_guard lock(mutex_);
    const auto found = table_.constFind(table_key(section, key));
    // An entry with an empty value counts as missing, so the user sees the key instead of a blank.
    if (found == table_.cend() || found->isEmpty())
        return key;
    return *found;
}

QString Language::file_name_of(int index)
{
    if (index < 1 || index > static_cast<int>(known_languages.size()))
        return {};
    return QString::fromUtf16(known_languages[static_cast<size_t>(index - 1)].file_name);
}

int Language::index_of(const QString& file_name)
{
    // Exact comparison: "greek.txt" is not one of the four.
    for (size_t i = 0; i < known_languages.size(); ++i) {
        if (file_name == QString::fromUtf16(known_languages[i].file_name))
            return static_cast<int>(i) + 1;
    }
    return no_language;
}

bool Language::is_bare_file_name(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

void set_current_language(std::shared_ptr<Language> language)
{
    std::lock_guard lock(current_mutex);
    current = std::move(language);
}

std::shared_ptr<Language> current_language()
{
    std::lock_guard lock(current_mutex);
    return current;
}

QString text(const QString& section, const QString& key)
{
    // The copied pointer keeps the Language alive for this lookup even if another thread replaces
    // it meanwhile. current_mutex is already released when the table's own mutex is taken.
    const std::shared_ptr<Language> language = current_language();
    return language ? language->text(section, key) : key;
}

} // namespace tessary
