// The four language files against the sources: every literal lookup
// text(QStringLiteral("Section"), QStringLiteral("Key")) or
// text(QStringLiteral("Key")) in the program's sources, and every literal
// key handed to a file's own text helper (QString edit_text(const QString&
// key) { return text(QStringLiteral("SheetEditing"), key); }), must have a
// text in each file, so that no user ever sees a bare key.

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

const QString source_dir = QStringLiteral(TESSARY_SOURCE_DIR);
const QStringList language_files{QStringLiteral("Greek.txt"), QStringLiteral("english.txt"),
    QStringLiteral("french.txt"), QStringLiteral("portuguese.txt")};

// One place in a language file, used as a map and set key. Order and equality follow the folded
// names, so two lookups that differ just in letter case count as one, as they do in IniFile.
struct Lookup {
    QString section;
    QString key;
    bool operator<(const Lookup& other) const
    {
        // The line break keeps the two names apart: without it, section "ab" with key "c" would
        // equal section "a" with key "bc".
        const QString a = section.toCaseFolded() + QLatin1Char('\n') + key.toCaseFolded();
        const QString b = other.section.toCaseFolded() + QLatin1Char('\n') + other.key.toCaseFolded();
        return a < b;
    }
};

// Turns the source spelling of a string into the text the program looks up: \n and \t become
// control characters, and another escaped character stands for itself, so \" becomes a plain
// quote.
QString unescape(const QString& literal)
{
    QString out;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        if (literal[i] == QLatin1Char('\\') && i + 1 < literal.size()) {
            // Both characters are consumed together. An escaped backslash followed by the letter n
            // therefore gives a backslash and an n, not a line break.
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

// Matches either spelling of a string literal and steps over escaped quotes inside it. It brings
// two capture groups, one for each spelling, so a pattern that uses it twice has its texts in
// groups 1 or 2 and 3 or 4. The raw string needs its own delimiter because the pattern itself
// contains a parenthesis followed by a quote.
const QString literal = QStringLiteral(R"re((?:QStringLiteral\(\s*"((?:[^"\\]|\\.)*)"\s*\)|u"((?:[^"\\]|\\.)*)"_s))re");

// Takes the number of the first of the two groups. The test is for null and not for empty, because
// a group that took part may hold an empty literal.
QString captured_literal(const QRegularExpressionMatch& match, int first)
{
    return unescape(match.captured(first).isNull() ? match.captured(first + 1) : match.captured(first));
}

// The text helpers a source defines: name -> section. A helper takes one
// key and looks it up in one section, named by a literal or by a constant
// of the same file.
using Helpers = std::map<QString, QString>;

// Finds definitions whose whole body is one return of text(section, key). Group 1 is the helper's
// name, 2 and 3 are the section as a literal, and 4 is the name of a constant used in its place.
Helpers helpers_in(const QString& source)
{
    static const QRegularExpression definition(
        QStringLiteral(
            R"re(QString\s+(\w+)\(\s*const\s+QString\s*&\s*key\s*\)\s*\{\s*return\s+(?:tessary::)?text\(\s*(?:)re")
        + literal + QStringLiteral(R"re(|(\w+))\s*,\s*key\s*\)\s*;\s*\})re"));
    Helpers helpers;
    for (auto it = definition.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QString section = captured_literal(match, 2);
        // No literal was captured, so the section is a constant. For "return text(section, key)"
        // this searches the same source for "section = " and a literal, and takes the first one
        // found.
        if (section.isEmpty() && !match.captured(4).isEmpty()) {
            const QRegularExpression constant(QStringLiteral(R"re(\b)re")
                + QRegularExpression::escape(match.captured(4)) + QStringLiteral(R"re(\s*=\s*)re") + literal);
            const QRegularExpressionMatch value = constant.match(source);
            // The constant has no literal in this source, so the section is unknown and the helper
            // is left out rather than recorded under an empty one.
            if (!value.hasMatch())
                continue;
            section = captured_literal(value, 1);
        }
        helpers.emplace(match.captured(1), section);
    }
    return helpers;
}

// Lookups of one source text, with the file they came from. `helpers` are
// the text helpers this file may call.
std::map<Lookup, QString> lookups_in(const QString& source, const QString& file_name, const Helpers& helpers = {})
{
    // The lookbehind rejects a call on an object, such as item.text( or label->text(, and a longer
    // name that ends the same way, such as context_text(. The form qualified with tessary:: is
    // matched separately, since the colon before it would be rejected too.
    static const QString call = QStringLiteral(R"re((?:\btessary::|(?<![\w.>:]))text\(\s*)re");
    static const QRegularExpression two(
        call + literal + QStringLiteral(R"re(\s*,\s*)re") + literal + QStringLiteral(R"re(\s*\))re"));
    // The closing parenthesis must follow the literal directly, so a call with two arguments is
    // not counted a second time with its section taken for a key.
    static const QRegularExpression one(call + literal + QStringLiteral(R"re(\s*\))re"));
    const auto captured = [](const QRegularExpressionMatch& match, int first) {
        return unescape(match.captured(first).isNull() ? match.captured(first + 1) : match.captured(first));
    };
    std::map<Lookup, QString> found;
    for (auto it = two.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // A map keeps its first entry, so a lookup used several times is reported once. The key is
        // in the second pair of groups, hence 3.
        found.emplace(Lookup{captured(match, 1), captured(match, 3)}, file_name);
    }
    for (auto it = one.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // A lookup without a section goes to "Tessary".
        found.emplace(Lookup{QStringLiteral("Tessary"), captured(match, 1)}, file_name);
    }
    for (const auto& [name, section] : helpers) {
        // Just calls with a literal argument can be checked; edit_text(name) does not match. The
        // same lookbehind keeps out a member function that shares the helper's name.
        const QRegularExpression helper_call(QStringLiteral(R"re((?<![\w.>:]))re") + QRegularExpression::escape(name)
            + QStringLiteral(R"re(\(\s*)re") + literal + QStringLiteral(R"re(\s*\))re"));
        for (auto it = helper_call.globalMatch(source); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            found.emplace(Lookup{section, captured(match, 1)}, file_name);
        }
    }
    return found;
}

// The sources that look texts up in these files: the main program, the
// plug-in and the shared classes, and any file of the companions that uses
// the same lookup.
std::map<Lookup, QString> lookups_in_sources()
{
    // The sources first, for the helpers that headers share (a helper
    // declared in a header and defined once); a name that two files define
    // for different sections counts only in the files that define it.
    std::map<QString, QString> sources;
    for (const char* folder : {"main", "plugin", "shared", "editor", "grapher"}) {
        // The companions have to mention the language header to count, because a text( call in
        // them may otherwise be something else.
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
            if (companion && !source.contains(QStringLiteral("platform/language.h")))
                continue;
            // Keyed by the path below the source folder, which is what a failure message shows.
            // The extra 1 drops the slash.
            sources.emplace(path.mid(source_dir.size() + 1), source);
        }
    }
    Helpers shared_helpers;
    std::set<QString> ambiguous;
    for (const auto& [name, source] : sources) {
        for (const auto& [helper, section] : helpers_in(source)) {
            const auto [at, added] = shared_helpers.emplace(helper, section);
            // The same helper defined again for the same section does no harm; only a different
            // section makes the name ambiguous.
            if (!added && at->second != section)
                ambiguous.insert(helper);
        }
    }
    // Erased after the loop and not inside it: a name removed at once would be added again by a
    // third file that defines it.
    for (const QString& helper : ambiguous)
        shared_helpers.erase(helper);
    std::map<Lookup, QString> all;
    for (const auto& [name, source] : sources) {
        Helpers helpers = helpers_in(source);
        helpers.insert(shared_helpers.begin(), shared_helpers.end()); // the file's own come first
        // Merging keeps entries already present, and the sources are sorted by path, so the file
        // named for a lookup is the first one in that order.
        all.merge(lookups_in(source, name, helpers));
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
    // Four of the seven calls count. The last three, on a pointer, on an object and inside a
    // longer name, must be passed over.
    EXPECT_EQ(found.size(), 4u);
    // Compared as plain pairs because Lookup ignores letter case, which would hide a wrongly
    // captured spelling.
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

TEST(LanguageFiles, ScanFollowsTheTextHelpersOfAFile)
{
    const QString source = QStringLiteral(R"re(
        const QString section = QStringLiteral("ModelWindow");
        QString ui_text(const QString& key)
        {
            return text(section, key);
        }
        QString edit_text(const QString& key)
        {
            return text(QStringLiteral("SheetEditing"), key);
        }
        QString not_a_helper(const QString& key) { return key.trimmed(); }
        a = ui_text(QStringLiteral("Untitled"));
        b = edit_text(u"Undo"_s);
        c = edit_text(name);
        d = menu.edit_text(QStringLiteral("not a lookup"));
        e = not_a_helper(QStringLiteral("not a lookup"));
    )re");
    // One helper names its section through a constant and the other through a literal, so both
    // ways are covered. The third has the right signature but does not return a lookup.
    const Helpers helpers = helpers_in(source);
    EXPECT_EQ(helpers,
        (Helpers{{QStringLiteral("edit_text"), QStringLiteral("SheetEditing")},
            {QStringLiteral("ui_text"), QStringLiteral("ModelWindow")}}));
    std::set<std::pair<QString, QString>> names;
    for (const auto& [lookup, file] : lookups_in(source, QStringLiteral("x.cpp"), helpers))
        names.emplace(lookup.section, lookup.key);
    const std::set<std::pair<QString, QString>> expected{
        {QStringLiteral("ModelWindow"), QStringLiteral("Untitled")},
        {QStringLiteral("SheetEditing"), QStringLiteral("Undo")},
    };
    EXPECT_EQ(names, expected);
}

TEST(LanguageFiles, EveryLookupOfTheSourcesHasATextInEachLanguage)
{
    const std::map<Lookup, QString> lookups = lookups_in_sources();
    // The scan itself works: the main frame's title is one of them, and so
    // are keys handed to the helpers of the model window and its dialogs.
    ASSERT_TRUE(lookups.count(Lookup{QStringLiteral("Tessary"), QStringLiteral("Quorra")}));
    ASSERT_TRUE(lookups.count(Lookup{QStringLiteral("ModelWindow"), QStringLiteral("Untitled")}));
    ASSERT_TRUE(lookups.count(Lookup{QStringLiteral("ModelDialogs"), QStringLiteral("PrologNotStarted")}));
    for (const QString& name : language_files) {
        const IniFile ini = language_file(name);
        // A damaged file answers with defaults, so going on would report each of its texts as
        // missing instead of the real cause.
        ASSERT_FALSE(ini.is_damaged()) << name.toStdString();
        for (const auto& [lookup, where] : lookups) {
            // With an empty default, a missing key and a key without text fail alike.
            const QString value = ini.read_string(lookup.section, lookup.key, {});
            EXPECT_FALSE(value.isEmpty())
                << name.toStdString() << " lacks [" << lookup.section.toStdString() << "] " << lookup.key.toStdString()
                << " (looked up in " << where.toStdString() << ")";
        }
    }
}

TEST(LanguageFiles, MessageKeysAndSectionsOfTheProgramAreInEachLanguage)
{
    QStringList keys;
    // Both ends are included, which makes 69 keys. The numbers between the ranges, 8, 38, 49 and
    // 65 to 89, are not required.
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

TEST(LanguageFiles, EachFileHasTheKeysOfTheOthers)
{
    // Works in two passes: the union of the keys has to be complete before a file can be measured
    // against it, since a later file may add keys that an earlier one lacks. Only the presence of
    // a key counts here, not its text.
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
            // A file that gave no entries gets an empty set from this access, so it fails for each
            // key instead of being skipped.
            EXPECT_TRUE(keys_of[name].count(lookup))
                << name.toStdString() << " lacks [" << lookup.section.toStdString() << "] " << lookup.key.toStdString();
        }
    }
}

} // namespace
} // namespace tessary
