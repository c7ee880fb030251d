/*
 * Tests where the program keeps its settings and how they are read and written. Places chooses
 * between the user's folder and a file named by data.ini in the program folder, and the default
 * data folder follows from that choice. Settings then works on one such file: reads fall back to
 * the caller's default, and writes report whether they succeeded. The last test fixes the byte
 * form in which a window rectangle is stored.
 */
#include "platform/places.h"
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessary {
namespace {

// Creates the folders above the file first, since opening it would not. A failed open leaves only
// this function, so the calling test goes on.
void write_file(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The three roots lie in one temporary folder but are not created here; write_file makes the
// program folder when a test needs it.
class PlacesTest : public ::testing::Test {
protected:
    PlaceRoots roots() const
    {
        return PlaceRoots{dir.filePath(QStringLiteral("program")), dir.filePath(QStringLiteral("config")),
            dir.filePath(QStringLiteral("data"))};
    }
    QString program(const QString& name) const { return QDir(roots().program_dir).filePath(name); }

    QTemporaryDir dir;
};

TEST_F(PlacesTest, SettingsGoToTheUsersFolderUnlessDataIniNamesAWritableFile)
{
    // These stand in for the check on the disk, so the read-only case does not depend on real
    // permissions or on the user who runs the test.
    const auto everything_writable = [](const QString&) { return true; };
    const auto nothing_writable = [](const QString&) { return false; };
    const QString user_settings = QDir(roots().config_dir).filePath(QStringLiteral("tessary.ini"));
    const QString shared = dir.filePath(QStringLiteral("school/tessary.ini"));

    struct Case {
        const char* what;
        QByteArray data_ini; // empty: no data.ini
        Places::WritableCheck writable;
        QString expected;
        bool beside_program;
    };
    // A data.ini moves the settings away from the user's folder only if the file it leads to is
    // writable. A relative name counts from the program folder. Without the key, or with a damaged
    // data.ini, the file is tessary.ini in the program folder.
    const Case cases[] = {
        {"no data.ini", {}, everything_writable, user_settings, false},
        {"data.ini without the key", "[INIPATH]\n", everything_writable, program(QStringLiteral("tessary.ini")), true},
        {"data.ini naming a file", "[inipath]\ntessaryinifullname=" + shared.toUtf8() + "\n", everything_writable,
            shared, true},
        {"relative name", "[INIPATH]\nTessaryIniFullName=conf/t.ini\n", everything_writable,
            program(QStringLiteral("conf/t.ini")), true},
        {"read-only program folder", "[INIPATH]\n", nothing_writable, user_settings, false},
        {"damaged data.ini", QByteArray("\0\0\0", 3), everything_writable, program(QStringLiteral("tessary.ini")),
            true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one folder, so the data.ini of the row before must go first.
        QFile::remove(program(QStringLiteral("data.ini")));
        if (!c.data_ini.isEmpty())
            write_file(program(QStringLiteral("data.ini")), c.data_ini);
        const Places places(roots(), c.writable);
        EXPECT_EQ(places.settings_file(), c.expected);
        EXPECT_EQ(places.settings_beside_program(), c.beside_program);
        // With shared settings the data folder is DATA next to the settings file, such as
        // school/DATA for school/tessary.ini. Otherwise it is the user's data root.
        EXPECT_EQ(places.default_data_dir(),
            c.beside_program ? QFileInfo(c.expected).dir().filePath(QStringLiteral("DATA")) : roots().data_dir);
    }
}

TEST_F(PlacesTest, ProgramTreeFolders)
{
    const Places places(roots());
    EXPECT_EQ(places.lang_dir(), program(QStringLiteral("lang")));
    EXPECT_EQ(places.objects_dir(), program(QStringLiteral("objects")));
}

TEST(PlacesWritable, NewFilesNeedAWritableExistingAncestor)
{
    QTemporaryDir dir;
    // Neither a nor b exists, so the answer depends on the nearest folder that does, the temporary
    // one.
    EXPECT_TRUE(Places::can_write(dir.filePath(QStringLiteral("a/b/c.ini"))));
    write_file(dir.filePath(QStringLiteral("file")), "x");
    // A file where a folder would have to be.
    EXPECT_FALSE(Places::can_write(dir.filePath(QStringLiteral("file/c.ini"))));
    EXPECT_FALSE(Places::can_write(dir.path())); // a folder is not a settings file
}

TEST(SettingsFile, MissingFileGivesDefaultsAndTheFirstWriteCreatesIt)
{
    QTemporaryDir dir;
    // The folder cfg does not exist yet either, so the first write has to create it along with the
    // file.
    Settings settings(dir.filePath(QStringLiteral("cfg/tessary.ini")));
    EXPECT_FALSE(settings.exists());
    EXPECT_EQ(settings.read_int(QStringLiteral("SUBJECTS"), QStringLiteral("SUBJECTS_NUM"), -1), -1);
    EXPECT_EQ(settings.read_string(QStringLiteral("SUBJECTS"), QStringLiteral("sub0"), QStringLiteral("NoTfOuNd")),
        QStringLiteral("NoTfOuNd"));
    EXPECT_FALSE(settings.read_rect(QStringLiteral("TESSARY"), QStringLiteral("winrect")).has_value());
    EXPECT_EQ(settings.data_folder(QStringLiteral("/fallback")), QStringLiteral("/fallback"));

    ASSERT_TRUE(settings.write_int(QStringLiteral("SUBJECTS"), QStringLiteral("SUBJECTS_NUM"), 1));
    ASSERT_TRUE(settings.write_string(QStringLiteral("SUBJECTS"), QStringLiteral("sub0"), QStringLiteral("Physics")));
    ASSERT_TRUE(settings.write_rect(QStringLiteral("TESSARY"), QStringLiteral("winrect"), QRect(10, 20, 300, 400)));
    EXPECT_TRUE(settings.exists());

    const Settings reread(settings.path());
    // Section and key are spelled in another letter case than when they were written, and must
    // still be found.
    EXPECT_EQ(reread.read_int(QStringLiteral("subjects"), QStringLiteral("subjects_num"), -1), 1);
    EXPECT_EQ(reread.read_rect(QStringLiteral("Tessary"), QStringLiteral("WinRect")), QRect(10, 20, 300, 400));
    EXPECT_TRUE(settings.remove_key(QStringLiteral("SUBJECTS"), QStringLiteral("sub0")));
    EXPECT_TRUE(settings.remove_section(QStringLiteral("TESSARY")));
    // reread was made before the two removals and still shows their effect, so it cannot be living
    // on a copy taken at the start. SUBJECTS remains because SUBJECTS_NUM is still in it.
    EXPECT_EQ(reread.section_names(), QStringList{QStringLiteral("SUBJECTS")});
}

TEST(SettingsFile, WritesToADamagedFileFailAndLeaveItAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tessary.ini"));
    // The length is given because the text holds a zero byte. Without it the array would stop
    // after 25 bytes and lose the damage.
    const QByteArray damaged("[USER_CLASSES]\nteachers=\n\0\xFF\xFE", 28);
    write_file(path, damaged);
    Settings settings(path);
    // The key stands before the damaged bytes, yet the default comes back: no part of a damaged
    // file is used.
    EXPECT_EQ(
        settings.read_string(QStringLiteral("USER_CLASSES"), QStringLiteral("teachers"), QStringLiteral("NotExist")),
        QStringLiteral("NotExist"));
    EXPECT_FALSE(settings.write_int(QStringLiteral("USER_CLASSES"), QStringLiteral("USER_CLASSES_NUM"), 1));
    EXPECT_FALSE(settings.remove_section(QStringLiteral("USER_CLASSES")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compares byte for byte, so even a harmless rewrite of the file by a refused call would show.
    EXPECT_EQ(file.readAll(), damaged);
}

TEST(SettingsFile, WriteIntoAFolderThatCannotHoldFilesFails)
{
    QTemporaryDir dir;
    write_file(dir.filePath(QStringLiteral("blocker")), "x");
    // "blocker" is a plain file, so no folder of that name can be made, and the write must return
    // false.
    Settings settings(dir.filePath(QStringLiteral("blocker/tessary.ini")));
    EXPECT_FALSE(settings.write_int(QStringLiteral("A"), QStringLiteral("b"), 1));
}

TEST(SettingsRect, StoredAsFourLittleEndianIntegersWithExclusiveCorners)
{
    const QByteArray bytes = Settings::encode_rect(QRect(-5, 2, 100, 50));
    // The order is left, top, right, bottom. The right edge is -5 + 100 = 95, hex 5f, and the
    // bottom 2 + 50 = 52, hex 34. QRect::right() would give 94, so it cannot be stored directly.
    EXPECT_EQ(bytes.toHex(), QByteArray("fbffffff020000005f00000034000000"));
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Decoding wants 16 bytes, a right and bottom beyond the left and top, and a believable size.
    // The third entry would be 2130706432 wide and high; the last runs from 10 back to 1.
    const Case refused[] = {
        {"short", QByteArray(15, '\0')},
        {"empty rectangle", QByteArray(16, '\0')},
        {"absurd", QByteArray::fromHex("00000000000000000000007f0000007f")},
        {"inverted", QByteArray::fromHex("0a0000000a0000000100000001000000")},
    };
    for (const Case& c : refused)
        EXPECT_FALSE(Settings::decode_rect(c.bytes).has_value()) << c.what;
    EXPECT_EQ(Settings::decode_rect(bytes), QRect(-5, 2, 100, 50));
}

} // namespace
} // namespace tessary
