// formwright.cfg, the editor's language file and its command line.

#include "editor/core/command_line.h"
#include "editor/core/editor_config.h"
#include "editor/core/editor_texts.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace formwright {
namespace {

// Exercises the recent file list kept by EditorConfig, the parsing of the command line against
// that configuration, and the lookup of texts by number in a language file. Each test works in its
// own temporary folder, so no settings of a real installation are read or changed.
// parse_command_line takes the configuration as an argument because the default language can come
// from it, which the second test shows by writing the file between two parses.
TEST(EditorConfig, RecentFilesPutTheNewestFirst)
{
    QTemporaryDir dir;
    EditorConfig config(dir.filePath(QStringLiteral("formwright.cfg")));
    for (const char* path : {"/a.mof", "/b.mof", "/a.mof", "/a.mof"})
        ASSERT_TRUE(config.add_recent_file(QString::fromLatin1(path)));
    // Adding the path that is already first changes nothing, but an older copy further down stays:
    // a, b, a, a gives a, b, a, and an empty string fills the fourth place.
    EXPECT_EQ(config.recent_files(),
        (QStringList{QStringLiteral("/a.mof"), QStringLiteral("/b.mof"), QStringLiteral("/a.mof"), QString()}));
    for (const char* path : {"/c.mof", "/d.mof"})
        ASSERT_TRUE(config.add_recent_file(QString::fromLatin1(path)));
    // The list keeps four places. After c and d it should read d, c, a, b, with the oldest entry
    // pushed out.
    EXPECT_EQ(config.recent_files().first(), QStringLiteral("/d.mof"));
    EXPECT_EQ(config.recent_files().size(), 4);
}

TEST(EditorConfig, CommandLineChoosesLanguageLinkAndLibraryManager)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("formwright.cfg"));
    EditorConfig config(path);
    // No configuration file exists yet, so these rows show the built-in defaults. The arguments
    // count by position: "tessary", language number, "lib" in either case. An empty number still
    // gives a language, while the unknown number 9 gives an empty name. The default for trial lets
    // the rows leave it out.
    const struct {
        QStringList arguments;
        QString language;
        bool linked;
        bool library;
        QString file;
        bool trial = false;
    } cases[] = {
        {{}, QStringLiteral("greek2.txt"), false, false, {}},
        {{QStringLiteral("tessary"), QStringLiteral("2")}, QStringLiteral("english2.txt"), true, false, {}},
        {{QStringLiteral("tessary"), QStringLiteral("4"), QStringLiteral("LIB")}, QStringLiteral("Portuguese2.txt"),
            true, true, {}},
        {{QStringLiteral("tessary"), QString(), QStringLiteral("lib")}, QStringLiteral("english2.txt"), true, true, {}},
        {{QStringLiteral("tessary"), QStringLiteral("9")}, QString(), true, false, {}},
        {{QStringLiteral("/x/truck.mof")}, QStringLiteral("greek2.txt"), false, false, QStringLiteral("/x/truck.mof")},
        // "--try" anywhere; the other arguments keep their places.
        {{QStringLiteral("tessary"), QStringLiteral("--try"), QStringLiteral("2"), QStringLiteral("/x/truck.mof")},
            QStringLiteral("english2.txt"), true, false, QStringLiteral("/x/truck.mof"), true},
    };
    for (const auto& c : cases) {
        const CommandLine line = parse_command_line(c.arguments, config);
        EXPECT_EQ(line.language_file, c.language) << c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(line.linked, c.linked);
        EXPECT_EQ(line.open_library_manager, c.library);
        EXPECT_EQ(line.file_to_open, c.file);
        EXPECT_EQ(line.start_trial, c.trial);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The default language is a path that climbs out of its folder. It must yield an empty file
    // name instead of being passed on. The config object was created before this file existed, so
    // the parse has to pick up what was written since.
    file.write("[languages]\ndef=../../etc/passwd\n");
    file.close();
    EXPECT_TRUE(parse_command_line({QStringLiteral("tessary"), QString()}, config).language_file.isEmpty());
}

TEST(EditorTexts, MissingKeysReadUnknown)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("english2.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // With only 62 and 130 in the file, 999 is sure to be missing and must give the placeholder
    // text, not an empty string.
    file.write("[frmeditor]\n62=Attribute\n130=Invalid name\n");
    file.close();
    EditorTexts texts;
    ASSERT_TRUE(texts.load(file.fileName()));
    EXPECT_EQ(texts.text(62), QStringLiteral("Attribute"));
    EXPECT_EQ(texts.text(999), QStringLiteral("{unknown}"));
    EXPECT_FALSE(texts.load(dir.filePath(QStringLiteral("none.txt"))));
}

} // namespace
} // namespace formwright
