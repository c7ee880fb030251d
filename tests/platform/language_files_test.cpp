// The four language files against the sources: every literal lookup
// text(QStringLiteral("Section"), QStringLiteral("Key")) or
// text(QStringLiteral("Key")) in the program's sources must have a text in
// each file, so that no user ever sees a bare key.

#include "platform/ini_file.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "test_paths.h"
#include <map>
#include <set>

namespace tessary {
namespace {

// Reported paths are cut with path.mid(source_dir.size() + 1), so this value must carry no
// trailing slash; with one, the first letter of each path would be lost.
const QString source_dir = QStringLiteral(TESSARY_SOURCE_DIR);
const QStringList language_files{QStringLiteral("Greek.txt"), QStringLiteral("english.txt"),
    QStringLiteral("french.txt"), QStringLiteral("portuguese.txt")};

// Names a text by section and key, ordered without regard to letter case. Two lookups that differ
// only in case are therefore one entry in a map or set, just as the language files are read.
struct Lookup {
    QString section;
    QString key;
    bool operator<(const Lookup& other) const
    {
        // The newline keeps the two parts apart: without it, section "ab" with key "c" and section
        // "a" with key "bc" would compare as equal.
        const QString a = section.toCaseFolded() + QLatin1Char('\n') + key.toCaseFolded();
        const QString b = other.section.toCaseFolded() + QLatin1Char('\n') + other.key.toCaseFolded();
        return a < b;
    }
};

// Turns the characters between the quotes of a C++ literal into the string the program sees. Only
// \n and \t become control characters; after other backslashes the next character stands for
// itself, so \" gives a plain quote. A lone backslash at the very end is kept.
QString unescape(const QString& literal)
{
    QString out;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        if (literal[i] == QLatin1Char('\\') && i + 1 < literal.size()) {
            // Stepping i here uses up the escaped character. An escaped backslash followed by the
            // letter n thus gives a backslash and an n, not a line break.
            const QChar next = literal[++i];
            out += next == QLatin1Char('n') ? QChar(QLatin1Char('\n'))
                : next == QLatin1Char('t')  ? QChar(QLatin1Char('\t'))
                                            : next;
        } else {
            out += literal[i];
        }
    }
    return out;
}

// Lookups of one source text, with the file they came from.
std::map<Lookup, QString> lookups_in(const QString& source, const QString& file_name)
{
    // Has two capture groups, one for each way of writing a literal, and a match fills just one of
    // them. The alternative \\. steps over an escaped quote, so the literal does not end there.
    static const QString literal
        = QStringLiteral(R"re((?:QStringLiteral\(\s*"((?:[^"\\]|\\.)*)"\s*\)|u"((?:[^"\\]|\\.)*)"_s))re");
    // Accepts text( after tessary:: or where no word character, dot, > or colon stands before it.
    // That shuts out member calls such as label->text( and longer names such as context_text(.
    static const QString call = QStringLiteral(R"re((?:\btessary::|(?<![\w.>:]))text\(\s*)re");
    // Groups 1 and 2 hold the section and groups 3 and 4 the key, which is why the loop below asks
    // for 1 and 3.
    static const QRegularExpression two(
        call + literal + QStringLiteral(R"re(\s*,\s*)re") + literal + QStringLiteral(R"re(\s*\))re"));
    // The closing bracket must follow the first literal, so a call with two arguments cannot match
    // here and be filed under the default section.
    static const QRegularExpression one(call + literal + QStringLiteral(R"re(\s*\))re"));
    // Picks whichever of the two neighbouring groups took part. The test is for null and not for
    // empty, because an empty literal is still a real capture.
    const auto captured = [](const QRegularExpressionMatch& match, int first) {
        return unescape(match.captured(first).isNull() ? match.captured(first + 1) : match.captured(first));
    };
    std::map<Lookup, QString> found;
    for (auto it = two.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // emplace leaves an existing entry alone, so a text looked up several times in one file is
        // listed once.
        found.emplace(Lookup{captured(match, 1), captured(match, 3)}, file_name);
    }
    for (auto it = one.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The form with one argument looks in the section "Tessary".
        found.emplace(Lookup{QStringLiteral("Tessary"), captured(match, 1)}, file_name);
    }
    return found;
}

// The sources that look texts up in these files: the main program, the
// plug-in and the shared classes, and any file of the companions that uses
// the same lookup.
std::map<Lookup, QString> lookups_in_sources()
{
    std::map<Lookup, QString> all;
    for (const char* folder : {"main", "plugin", "shared", "editor", "grapher"}) {
        const bool companion
            = QLatin1String(folder) == QLatin1String("editor") || QLatin1String(folder) == QLatin1String("grapher");
        QDirIterator it(source_dir + QLatin1Char('/') + QLatin1String(folder),
            {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString source = QString::fromUtf8(file.readAll());
            // In the companion folders a file counts only if its own text mentions the header,
            // since a function called text there may be another one.
            if (companion && !source.contains(QStringLiteral("platform/language.h")))
                continue;
            // merge keeps entries that are already present, so a lookup used in several files is
            // reported with the first file met. The path is shown relative to the source folder,
            // as in "main/x.cpp".
            all.merge(lookups_in(source, path.mid(source_dir.size() + 1)));
        }
    }
    return all;
}

IniFile language_file(const QString& name)
{
    return IniFile::load(source_dir + QStringLiteral("/data/lang/") + name);
}

TEST(LanguageFiles, ScanRecognisesTheLookupForms)
{
    const QString source = QStringLiteral(R"re(
        setWindowTitle(text(QStringLiteral("Quorra")));
        x = tessary::text(QStringLiteral("History"),
                          QStringLiteral("Open Model"));
        y = text(u"ABSTRACT"_s, u"Cloud 1"_s);
        z = text(QStringLiteral("Say \"hi\""));
        label->text(QStringLiteral("not a lookup"));
        item.text(QStringLiteral("not a lookup"));
        context_text(QStringLiteral("not a lookup"));
    )re");
    const std::map<Lookup, QString> found = lookups_in(source, QStringLiteral("x.cpp"));
    // Plain string pairs compare with letter case, unlike Lookup, so the test also proves that the
    // scan keeps the spelling of the source.
    std::set<std::pair<QString, QString>> names;
    for (const auto& [lookup, file] : found)
        names.emplace(lookup.section, lookup.key);
    const std::set<std::pair<QString, QString>> expected{
        {QStringLiteral("Tessary"), QStringLiteral("Quorra")},
        {QStringLiteral("History"), QStringLiteral("Open Model")},
        {QStringLiteral("ABSTRACT"), QStringLiteral("Cloud 1")},
        {QStringLiteral("Tessary"), QStringLiteral("Say \"hi\"")},
    };
    EXPECT_EQ(names, expected);
}

TEST(LanguageFiles, EveryLookupOfTheSourcesHasATextInEachLanguage)
{
    const std::map<Lookup, QString> lookups = lookups_in_sources();
    // The scan itself works: the main frame's title is one of them.
    ASSERT_TRUE(lookups.count(Lookup{QStringLiteral("Tessary"), QStringLiteral("Quorra")}));
    for (const QString& name : language_files) {
        const IniFile ini = language_file(name);
        // A damaged file ends the whole test here, so the languages after it are not checked in
        // that run.
        ASSERT_FALSE(ini.is_damaged()) << name.toStdString();
        for (const auto& [lookup, where] : lookups) {
            // With an empty default, a missing key and a key with an empty text both come back
            // empty, and both count as lacking.
            const QString value = ini.read_string(lookup.section, lookup.key, {});
            EXPECT_FALSE(value.isEmpty())
                << name.toStdString() << " lacks [" << lookup.section.toStdString() << "] " << lookup.key.toStdString()
                << " (looked up in " << where.toStdString() << ")";
        }
    }
}

// Checks names listed by hand, independently of what the scan of the sources finds.
TEST(LanguageFiles, MessageKeysAndSectionsOfTheProgramAreInEachLanguage)
{
    QStringList keys;
    // Both ends belong to a range, so 8, 38, 49 and 65 to 89 are left out, and 69 keys are asked
    // for in each language.
    const std::pair<int, int> ranges[] = {{1, 7}, {9, 37}, {39, 48}, {50, 64}, {90, 97}};
    for (const auto& [first, last] : ranges) {
        for (int n = first; n <= last; ++n)
            keys << QStringLiteral("Msg%1").arg(n);
    }
    const QStringList sections{QStringLiteral("Tessary"), QStringLiteral("History"), QStringLiteral("ABSTRACT"),
        QStringLiteral("QUALITATIVE"), QStringLiteral("QUANTATIVE"), QStringLiteral("RELATIONS"),
        QStringLiteral("LOGICAL")};
    for (const QString& name : language_files) {
        const IniFile ini = language_file(name);
        for (const QString& key : keys)
            EXPECT_FALSE(ini.read_string(QStringLiteral("Tessary"), key, {}).isEmpty())
                << name.toStdString() << " lacks " << key.toStdString();
        for (const QString& section : sections)
            EXPECT_FALSE(ini.section_entries(section).empty())
                << name.toStdString() << " lacks [" << section.toStdString() << "]";
    }
}

// Gathers the union of the keys of the four files, then asks each file for the whole union. A key
// added to one file alone gives three failures, one for each other file. Only the presence of keys
// is compared, so an empty text passes here.
TEST(LanguageFiles, EachFileHasTheKeysOfTheOthers)
{
    std::map<QString, std::set<Lookup>> keys_of;
    std::set<Lookup> all;
    for (const QString& name : language_files) {
        const IniFile ini = language_file(name);
        for (const QString& section : ini.section_names()) {
            for (const auto& [key, value] : ini.section_entries(section)) {
                keys_of[name].insert(Lookup{section, key});
                all.insert(Lookup{section, key});
            }
        }
    }
    for (const QString& name : language_files) {
        for (const Lookup& lookup : all) {
            // A file that yielded no keys gets an empty set from operator[], and so fails for each
            // key of the union.
            EXPECT_TRUE(keys_of[name].count(lookup))
                << name.toStdString() << " lacks [" << lookup.section.toStdString() << "] " << lookup.key.toStdString();
        }
    }
}

} // namespace
} // namespace tessary
