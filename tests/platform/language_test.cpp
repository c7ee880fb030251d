/*
 * Tests how a chosen language file turns a section and key into a text, and how the choice
 * survives a restart. Language reads files from a folder and keeps the chosen file name in
 * Settings under LANGUAGE, Default; when no text is found, the key itself is the answer. The
 * fixture supplies small files of its own, while the last test reads the real English file. That
 * test also goes through the free function text(), which depends on the process-wide language
 * given to set_current_language.
 */
#include "platform/language.h"
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "test_paths.h"
#include <thread>

namespace tessary {
namespace {

// Gives each test a fresh folder with three language files. There is no portuguese.txt among them,
// and the test of a missing file relies on that.
class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Opening a file for writing does not create its folder, so this has to come before the
        // calls of write.
        QDir().mkpath(lang_dir());
        // The contents carry the edge cases: a key with an empty text, and a section [Tessary]
        // that is opened a second time after another one.
        write(QStringLiteral("english.txt"),
            "[Tessary]\nQuorra=Tessary\nMsg1=The file is damaged.\nEmpty=\n"
            "[ABSTRACT]\nCloud 1=Cloud\n[Tessary]\nLater=Appended later\n");
        write(QStringLiteral("Greek.txt"), QStringLiteral("[TESSARY]\nQuorra=Τέσσαρυ\n").toUtf8());
        write(QStringLiteral("french.txt"), "[Tessary]\nQuorra=Tessary FR\n");
    }

    QString lang_dir() const { return dir.filePath(QStringLiteral("lang")); }
    // Returns void because ASSERT_TRUE needs that. A failure leaves only this function, not SetUp.
    // The file is flushed and closed when the QFile goes out of scope.
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(QDir(lang_dir()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    Settings settings_file() const { return Settings(dir.filePath(QStringLiteral("tessary.ini"))); }

    QTemporaryDir dir;
};

TEST_F(LanguageTest, LookupsFallBackToTheKey)
{
    Settings settings = settings_file();
    // The Language works with a pointer to the settings, so the settings are declared first and
    // outlive it.
    Language language(lang_dir(), &settings);
    // No language yet: every lookup is its key.
    EXPECT_EQ(language.text(QStringLiteral("Tessary"), QStringLiteral("Quorra")), QStringLiteral("Quorra"));

    ASSERT_TRUE(language.set_language(QStringLiteral("english.txt")));
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"Tessary", "Quorra", "Tessary"}, {"TESSARY", "quorra", "Tessary"}, // names ignore letter case
        {"abstract", "CLOUD 1", "Cloud"}, {"Tessary", "Later", "Appended later"}, // a repeated section is read as one
        {"Tessary", "Msg999", "Msg999"}, // missing key
        {"Nowhere", "Quorra", "Quorra"}, // missing section
        {"Tessary", "Empty", "Empty"}, // an empty text would show nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(language.text(QString::fromUtf8(c.section), QString::fromUtf8(c.key)), QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;

    // A language whose file is missing degrades to the keys.
    ASSERT_TRUE(language.set_language(QStringLiteral("portuguese.txt")));
    // English was loaded just before and would give "Tessary". The key shows that changing to a
    // language without a file drops the old texts, though set_language reports success and the
    // index changes.
    EXPECT_EQ(language.text(QStringLiteral("Tessary"), QStringLiteral("Quorra")), QStringLiteral("Quorra"));
    EXPECT_EQ(language.language_index(), portuguese);
}

TEST_F(LanguageTest, TheChoiceIsStoredInTheSettingsAndReadAtTheNextStart)
{
    Settings settings = settings_file();
    {
        // This object is gone before the next one is made, so the second can learn of the choice
        // only through the settings.
        Language first(lang_dir(), &settings);
        EXPECT_FALSE(first.load()); // first start: nothing stored
        EXPECT_EQ(first.display_name(), QStringLiteral("None"));
        ASSERT_TRUE(first.set_language_index(greek));
    }
    // What is stored is the file name, not the index.
    EXPECT_EQ(settings.read_string(QStringLiteral("LANGUAGE"), QStringLiteral("Default")), QStringLiteral("Greek.txt"));
    Language next(lang_dir(), &settings);
    ASSERT_TRUE(next.load());
    EXPECT_EQ(next.display_name(), QStringLiteral("Greek"));
    EXPECT_EQ(next.text(QStringLiteral("Tessary"), QStringLiteral("Quorra")), QStringLiteral("Τέσσαρυ"));
}

TEST_F(LanguageTest, StoredNamesWithAFolderPartAreIgnored)
{
    QDir().mkpath(dir.filePath(QStringLiteral("elsewhere")));
    // This file really exists beside the lang folder. If the name were followed, the lookup would
    // give "Owned" instead of the key.
    QFile outside(dir.filePath(QStringLiteral("elsewhere/evil.txt")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("[Tessary]\nQuorra=Owned\n");
    outside.close();

    Settings settings = settings_file();
    // Covers both kinds of slash, an absolute path, the two dot names and the empty name.
    const char* const refused[] = {"../elsewhere/evil.txt", "..\\elsewhere\\evil.txt", "/etc/passwd", "..", ".", ""};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        // Writes straight to the settings, so that load() meets the name without set_language
        // having checked it.
        ASSERT_TRUE(
            settings.write_string(QStringLiteral("LANGUAGE"), QStringLiteral("Default"), QString::fromUtf8(name)));
        Language language(lang_dir(), &settings);
        EXPECT_FALSE(language.load());
        EXPECT_EQ(language.text(QStringLiteral("Tessary"), QStringLiteral("Quorra")), QStringLiteral("Quorra"));
        // The direct route refuses the same names as load(), and the object stays without a
        // language.
        EXPECT_FALSE(language.set_language(QString::fromUtf8(name)));
        EXPECT_EQ(language.language_index(), no_language);
    }
}

// The rotation runs from English through Greek, French and Portuguese back to English. From a name
// that is not one of the four, next_language stays where it is.
TEST(LanguageIndex, ExactFileNamesAndTheRotation)
{
    struct Case {
        const char* file;
        int index;
        const char* next; // after next_language
        const char* display;
    };
    const Case cases[] = {
        {"english.txt", english, "Greek.txt", "English"},
        {"Greek.txt", greek, "french.txt", "Greek"},
        {"french.txt", french, "portuguese.txt", "France"},
        {"portuguese.txt", portuguese, "english.txt", "Portugal"},
        {"greek.txt", no_language, "greek.txt", "None"}, // the comparison heeds letter case
        {"klingon.txt", no_language, "klingon.txt", "None"},
    };
    QTemporaryDir dir;
    Settings settings(dir.filePath(QStringLiteral("tessary.ini")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The folder holds no language files, so index, display name and rotation have to come
        // from the file name alone.
        Language language(dir.path(), &settings);
        language.set_language(QString::fromUtf8(c.file));
        EXPECT_EQ(language.language_index(), c.index);
        EXPECT_EQ(language.display_name(), QString::fromUtf8(c.display));
        language.next_language();
        EXPECT_EQ(language.file_name(), QString::fromUtf8(c.next));
        // Moving to the next language has to leave the new name in the settings too.
        EXPECT_EQ(
            settings.read_string(QStringLiteral("LANGUAGE"), QStringLiteral("Default")), QString::fromUtf8(c.next));
    }
    Language language(dir.path(), &settings);
    EXPECT_FALSE(language.set_language_index(0));
    EXPECT_FALSE(language.set_language_index(5));
    EXPECT_EQ(Language::file_name_of(french), QStringLiteral("french.txt"));
}

TEST(LanguageIndex, WithoutSettingsTheChoiceHoldsForThisRunOnly)
{
    QTemporaryDir dir;
    Language language(dir.path(), nullptr);
    EXPECT_FALSE(language.load());
    // False here means that the choice was not stored, not that it was refused: the index below
    // has changed.
    EXPECT_FALSE(language.set_language_index(french)); // not stored
    EXPECT_EQ(language.language_index(), french);
}

TEST(CurrentLanguage, TheFreeLookupUsesTheLanguageSetAtStartUpFromAnyThread)
{
    // The current language belongs to the whole process, so an earlier test could have left one
    // behind.
    set_current_language(nullptr);
    EXPECT_EQ(text(QStringLiteral("Quorra")), QStringLiteral("Quorra"));

    auto language = std::make_shared<Language>(QStringLiteral(TESSARY_SOURCE_DIR "/data/lang"), nullptr);
    // The result is ignored: without settings nothing can be stored, yet the language takes
    // effect.
    language->set_language(QStringLiteral("english.txt"));
    set_current_language(language);
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                if (text(QStringLiteral("Quorra")) != QStringLiteral("Tessary"))
                    ++wrong;
            }
        });
    }
    // Loads the same language again while the four threads make their 800 lookups. A lookup that
    // met a half-changed table could return the key, which would be counted in wrong.
    for (int i = 0; i < 20; ++i)
        language->set_language(QStringLiteral("english.txt"));
    // All threads must have ended before wrong is judged and before the variables they refer to go
    // away.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
    // Two lookups in one expression do not share a buffer.
    EXPECT_EQ(text(QStringLiteral("Quorra")) + text(QStringLiteral("Tessary"), QStringLiteral("Msg999")),
        QStringLiteral("TessaryMsg999"));
    // Leaves no language behind for tests that run later in the same process.
    set_current_language(nullptr);
}

} // namespace
} // namespace tessary
