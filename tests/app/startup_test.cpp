/*
 * Exercises the program's start on a throwaway tree of program, config and data folders, and then
 * the main frame. The start tests take their places from the fixture, build a Settings and a
 * Language that points to it, and hand both to the start with a scripted answer in place of the
 * language dialog. A second start is played by building new Settings and Language objects over the
 * same folders, so what it knows has come from disk. The recorded messages and the dialog count
 * belong to the fixture and add up over all starts of one test.
 */
#include "app/log_window.h"
#include "app/main_frame.h"
#include "app/startup.h"
#include "platform/language.h"
#include "platform/notifier.h"
#include "platform/places.h"
#include "platform/settings.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "test_paths.h"
#include <gtest/gtest.h>

namespace tessary {
namespace {

// Walks the whole tree and takes hidden files too, so a stray dot file would show in a before and
// after comparison. Folders are not listed, and the order is simply that of the iterator.
QStringList files_under(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so no test works on a folder
        // that was not made.
        ASSERT_TRUE(dir.isValid());
        // A program tree with its language files, not to be written into.
        QDir().mkpath(program_dir() + QStringLiteral("/lang"));
        // QFile::copy does not create missing folders, which is why the lang folder is made first.
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESSARY_SOURCE_DIR "/data/lang/english.txt"),
            program_dir() + QStringLiteral("/lang/english.txt")));
    }
    void TearDown() override { set_current_language(nullptr); }

    QString program_dir() const { return dir.filePath(QStringLiteral("program")); }
    // Of these three only the program folder exists beforehand. A config or data folder found
    // later was therefore made by the start or by the test itself.
    PlaceRoots roots() const
    {
        return {program_dir(), dir.filePath(QStringLiteral("config")), dir.filePath(QStringLiteral("data"))};
    }

    // Runs the start with a scripted dialog: a choice other than 0 is set as the language index
    // and reported as chosen, while 0 plays a dialog closed without a choice. The callback runs
    // only if the start asks, so the count tells whether it did.
    StartupResult start(const Places& places, Settings& settings, Language& language, int choice)
    {
        return start_settings_and_language(places, settings, language, notifier, [&] {
            ++dialogs;
            if (choice != 0)
                language.set_language_index(choice); // chosen even when it cannot be stored
            return choice != 0;
        });
    }

    QTemporaryDir dir;
    RecordingNotifier notifier;
    int dialogs = 0;
};

TEST_F(StartupTest, FirstStartAsksTheLanguageAndCreatesSettingsAndDataFolder)
{
    // Taken before the start, so that the later comparison covers everything the start does.
    const QStringList program_files = files_under(program_dir());
    const Places places(roots());
    Settings settings(places.settings_file());
    Language language(places.lang_dir(), &settings);

    const StartupResult first = start(places, settings, language, english);
    EXPECT_TRUE(first.ok);
    EXPECT_TRUE(first.first_start);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(settings.path(), dir.filePath(QStringLiteral("config/tessary.ini")));
    EXPECT_EQ(
        settings.read_string(QStringLiteral("LANGUAGE"), QStringLiteral("Default")), QStringLiteral("english.txt"));
    EXPECT_EQ(first.data_folder, dir.filePath(QStringLiteral("data")));
    EXPECT_EQ(settings.read_string(QStringLiteral("DATAPATH"), QStringLiteral("DirectoryPath")), first.data_folder);
    EXPECT_TRUE(QFileInfo(first.data_folder).isDir());
    EXPECT_EQ(files_under(program_dir()), program_files); // nothing written beside the program
    EXPECT_TRUE(notifier.messages.empty());

    // The next start asks nothing and finds the same places.
    Settings again(places.settings_file());
    Language next(places.lang_dir(), &again);
    // With 0 as the answer, a dialog shown by mistake would be counted as a second one and would
    // report no choice.
    const StartupResult second = start(places, again, next, 0);
    EXPECT_TRUE(second.ok);
    EXPECT_FALSE(second.first_start);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(next.text(QStringLiteral("Tessary"), QStringLiteral("Quorra")), QStringLiteral("Tessary"));
}

TEST_F(StartupTest, NoLanguageChosenEndsTheStart)
{
    const Places places(roots());
    Settings settings(places.settings_file());
    Language language(places.lang_dir(), &settings);
    EXPECT_FALSE(start(places, settings, language, 0).ok);
    // The start must give up before it makes the data folder, so a cancelled first start leaves
    // none behind.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("data"))));
}

TEST_F(StartupTest, SettingsThatCannotBeWrittenAreReportedAndTheProgramGoesOn)
{
    QFile blocker(dir.filePath(QStringLiteral("config"))); // a file where the folder should be
    // Opening for writing is what puts the empty file on disk. While it holds the name, no config
    // folder can be made there and no settings file can be written below it.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const Places places(roots());
    Settings settings(places.settings_file());
    Language language(places.lang_dir(), &settings);
    const StartupResult result = start(places, settings, language, english);
    EXPECT_TRUE(result.ok);
    // An ASSERT, because the next line reads the first message.
    ASSERT_FALSE(notifier.messages.empty());
    EXPECT_TRUE(notifier.messages[0].text.startsWith(QStringLiteral("The settings could not be saved.")));
}

TEST_F(StartupTest, ADamagedSettingsFileIsNamedOnceWithItsReasonAndLeftAsItIs)
{
    // A register whose line 36 holds one NUL byte.
    QFile repro(QStringLiteral(TESSARY_SOURCE_DIR "/tests/data/hostile/ini-one-nul-byte.ini"));
    ASSERT_TRUE(repro.open(QIODevice::ReadOnly));
    const QByteArray bytes = repro.readAll();
    const Places places(roots());
    QDir().mkpath(dir.filePath(QStringLiteral("config")));
    {
        // The inner block closes the file, and so flushes it, before Settings is built on the same
        // path.
        QFile file(places.settings_file());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    Settings settings(places.settings_file());
    auto language = std::make_shared<Language>(places.lang_dir(), &settings);
    set_current_language(language);
    const StartupResult result = start(places, settings, *language, english);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(dialogs, 1); // the language is not known: asked, used for this run
    // Exactly one message: the language chosen in the dialog cannot be stored either, but that
    // must not add a second complaint.
    ASSERT_EQ(notifier.messages.size(), 1u);
    const QString& said = notifier.messages[0].text;
    EXPECT_TRUE(said.startsWith(QStringLiteral("The settings file cannot be read."))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Line 36 holds a NUL byte"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(places.settings_file()))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("could not be saved")));

    QFile after(places.settings_file());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // Compared byte for byte, since storing the chosen language or the data path would otherwise
    // replace the teacher's damaged file.
    EXPECT_EQ(after.readAll(), bytes);
}

TEST_F(StartupTest, TheMainFrameHasItsTitleAndCtrlXOpensTheLanguageDialog)
{
    const Places places(roots());
    Settings settings(places.settings_file());
    auto language = std::make_shared<Language>(places.lang_dir(), &settings);
    ASSERT_TRUE(language->set_language_index(english));
    set_current_language(language);

    MainFrame frame;
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Tessary"));
    ASSERT_NE(frame.log_window(), nullptr);
    EXPECT_FALSE(frame.log_window()->isVisible());
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));

    bool saw_dialog = false;
    // Queued before the key press because the dialog runs its own event loop inside keyClick,
    // which returns only once the dialog has closed. The timer fires in that loop; set afterwards,
    // it would come too late to close anything.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        saw_dialog = dialog != nullptr && dialog->windowTitle() == QStringLiteral("Select Language");
        // Any modal widget gets the Escape, even one with the wrong title, so a mismatch fails the
        // test instead of hanging it.
        if (dialog != nullptr)
            QTest::keyClick(dialog, Qt::Key_Escape); // Cancel: a language is known
    });
    QTest::keyClick(&frame, Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(saw_dialog);
    EXPECT_EQ(language->language_index(), english);
}

TEST_F(StartupTest, ShippedLibrariesAreInstalledOnceAndLoadedIntoThePalettes)
{
    for (const char* file : {"Physics/Car.mof", "Physics/Lamp.mof", "Ecology/Fish.mof"}) {
        const QString target = program_dir() + QStringLiteral("/libraries/") + QString::fromLatin1(file);
        QDir().mkpath(QFileInfo(target).path());
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(TESSARY_SOURCE_DIR "/data/libraries/") + QString::fromLatin1(file), target));
    }
    const Places places(roots());
    Settings settings(places.settings_file());
    auto language = std::make_shared<Language>(places.lang_dir(), &settings);
    const StartupResult first = start(places, settings, *language, english);
    ASSERT_TRUE(first.ok);
    // Three files make two libraries, and the names come back in alphabetical order although
    // Physics was copied first.
    EXPECT_EQ(first.installed_libraries, (QStringList{QStringLiteral("Ecology"), QStringLiteral("Physics")}));
    const QString active = first.data_folder + QStringLiteral("/ActiveLibraries");
    EXPECT_TRUE(QFileInfo::exists(active + QStringLiteral("/Physics/Lamp.mof")));

    set_current_language(language);
    {
        // The frame lives in its own block, so it is gone before the Ecology folder is removed
        // below.
        MainFrame frame;
        frame.load_palettes(QStringLiteral(TESSARY_PROGRAM_DIR "/objects"), first.data_folder);
        EXPECT_EQ(
            frame.palettes().library_names(), (QStringList{QStringLiteral("Ecology"), QStringLiteral("Physics")}));
        EXPECT_NE(frame.palettes().find_library_entity(active + QStringLiteral("/Physics/Car.mof")), nullptr);
    }

    // A library the teacher deleted stays deleted at the next start.
    ASSERT_TRUE(QDir(active + QStringLiteral("/Ecology")).removeRecursively());
    Settings again(places.settings_file());
    Language next(places.lang_dir(), &again);
    const StartupResult second = start(places, again, next, 0);
    // The program folder still ships Ecology, so its absence from the data folder alone must not
    // cause a new copy.
    EXPECT_TRUE(second.installed_libraries.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(active + QStringLiteral("/Ecology")));
    EXPECT_TRUE(notifier.messages.empty());
}

} // namespace
} // namespace tessary
