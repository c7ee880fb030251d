#pragma once
// Every text a user sees comes from the language file of the chosen
// language: text(section, key), with the key itself when it is missing.
//
// Write lookups with literal names in exactly one of these forms, so that
// the test that checks the four language files finds them:
//     text(QStringLiteral(<section>), QStringLiteral(<key>))
//     text(QStringLiteral(<key>))            // section "Tessary"
// (u"..."_s literals are recognised too.) A lookup with a computed key is
// not checked; keep those rare and make sure their keys are in the files.

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>

namespace tessary {

class Settings;

// The four languages, by index (passed to the graph program and used by
// menus); 0 is any other file name.
enum LanguageIndex : int { no_language = 0, greek = 1, english = 2, french = 3, portuguese = 4 };

class Language {
public:
    // `lang_dir` holds the language files; the chosen file name is kept in
    // `settings` (LANGUAGE/Default) when given.
    Language(QString lang_dir, Settings* settings);

    // Reads the stored language. False when none is stored (first start) or
    // the stored name is not a bare file name.
    bool load();

    // Chooses a language file by bare name, reads it, and stores the name.
    // False when the name is refused or the settings cannot be written (the
    // language is used for this run all the same).
    bool set_language(const QString& file_name);
    bool set_language_index(int index);
    int language_index() const;
    // english -> Greek -> french -> portuguese -> english; any other name stays.
    void next_language();

    QString file_name() const;
    // "Greek", "English", "France", "Portugal", or "None" with no language.
    QString display_name() const;

    // The text of `key` in `section` (names compared without letter case),
    // or `key` itself when the file, the key or its text is missing.
    QString text(const QString& section, const QString& key) const;

    static QString file_name_of(int index);
    static int index_of(const QString& file_name);
    // A name without any folder part: no separator, not "." or "..".
    static bool is_bare_file_name(const QString& name);

private:
    void read_table(const QString& file_name);

    QString lang_dir_;
    Settings* settings_;
    mutable std::mutex mutex_;
    QString file_name_;
    QHash<QString, QString> table_; // "section\nkey" in lower case -> text
};

// The language of this process, set once at start-up. Lookups from any
// thread are safe.
void set_current_language(std::shared_ptr<Language> language);
std::shared_ptr<Language> current_language();

// Looks up `key` in `section` of the current language file.
QString text(const QString& section, const QString& key);

// Shorthand for the main section "Tessary".
inline QString text(const QString& key)
{
    return text(QStringLiteral("Tessary"), key);
}

} // namespace tessary
