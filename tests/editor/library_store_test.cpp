// The library manager's operations: each confined to ActiveLibraries.

#include "editor/core/library_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

namespace formwright {
namespace {

// True only when the file opened and the write took the full byte count, so callers wrap it in
// ASSERT_TRUE. WriteOnly truncates, so writing to an existing path replaces its content.
bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as an empty array, the same as an empty file. That is why the
// tests compare against non-empty content and check absence with QFileInfo::exists.
QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Files may not grow past `bytes` while it lives, as on a full disk.
class FileSizeLimit {
public:
    // The signal is ignored before the limit drops. By default SIGXFSZ ends the process, while an
    // ignored one lets the oversized write fail with an error that the store can report.
    explicit FileSizeLimit(rlim_t bytes)
        : old_handler_(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limited = saved_;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor may
        // raise the soft one again without privileges.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        // Undone in reverse order: the old limit is back before the old signal handler is, so no
        // write meets the low limit with the default action in force.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_handler_);
    }
    // Not copyable, since a second object would restore the limit and the handler a second time,
    // perhaps in the middle of another limit's life.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    void (*old_handler_)(int);
    rlimit saved_{};
};

class LibraryStoreTest : public ::testing::Test {
protected:
    // Each test starts with "cars" holding two entity files, an empty "boats", and outside.mof
    // next to ActiveLibraries, where a path that climbs one level up would reach it.
    void SetUp() override
    {
        root = QDir(dir.path()).filePath(QStringLiteral("ActiveLibraries"));
        // The libraries are created before the files, because QFile does not create missing
        // folders. A result of 0 means success, other values are the key of a refusal.
        ASSERT_EQ(store.create_library(QStringLiteral("cars")), 0);
        ASSERT_EQ(store.create_library(QStringLiteral("boats")), 0);
        ASSERT_TRUE(write(root + QStringLiteral("/cars/truck.mof"), "truck"));
        ASSERT_TRUE(write(root + QStringLiteral("/cars/bus.mof"), "bus"));
        ASSERT_TRUE(write(dir.path() + QStringLiteral("/outside.mof"), "outside"));
    }

    // The order of these members matters: root is computed from dir and store from root.
    // Destruction runs backwards, so the folder is deleted after the store is gone.
    QTemporaryDir dir;
    QString root = QDir(dir.path()).filePath(QStringLiteral("ActiveLibraries"));
    LibraryStore store{root};
};

TEST_F(LibraryStoreTest, CreatesLibrariesAndRefusesHostileOrTakenNames)
{
    // The list is sorted by name, not by creation: "boats" was made second but comes first.
    EXPECT_EQ(store.libraries(), (QStringList{QStringLiteral("boats"), QStringLiteral("cars")}));
    // The expected key separates a name that is not allowed (130) from one that is taken (184).
    // "CARS" counts as taken although only "cars" exists, so the comparison ignores case. Greek
    // letters are allowed and give 0.
    const struct {
        QString name;
        int key;
    } cases[] = {
        {QStringLiteral("a/b"), 130},
        {QStringLiteral(".."), 130},
        {QStringLiteral("../escape"), 130},
        {QStringLiteral("a-b"), 130},
        {QString(), 130},
        {QStringLiteral("tab\there"), 130},
        {QStringLiteral("CARS"), 184},
        {QStringLiteral("Καιρός"), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store.create_library(c.name), c.key) << c.name.toStdString();
    // "../escape" taken literally from the root would have made this folder beside
    // ActiveLibraries.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/escape")));
    // Two libraries from SetUp plus the Greek one: the refused names left nothing behind.
    EXPECT_EQ(store.libraries().size(), 3);
}

TEST_F(LibraryStoreTest, ListsEntityFilesByNameAndKeepsTheRealFileName)
{
    // An XML form without its .mof file does not make an entity, so "boats" still lists as empty.
    ASSERT_TRUE(write(root + QStringLiteral("/boats/sail.xml"), "xml only"));
    // Two files now share the display name "truck", because the name stops at the first dot. Only
    // file_name tells truck.mof and truck.v2.mof apart, so operations must use that one.
    ASSERT_TRUE(write(root + QStringLiteral("/cars/truck.v2.mof"), "v2"));
    EXPECT_TRUE(store.entities(QStringLiteral("boats")).empty());
    const auto cars = store.entities(QStringLiteral("cars"));
    // Stops the test here on a wrong count, since the next lines index the third entry. The order
    // is bus.mof, truck.mof, truck.v2.mof.
    ASSERT_EQ(cars.size(), 3u);
    EXPECT_EQ(cars[2].name, QStringLiteral("truck"));
    EXPECT_EQ(cars[2].file_name, QStringLiteral("truck.v2.mof"));
    // The parent folder does hold a .mof file, outside.mof, so an empty list shows that ".." was
    // refused and not merely searched in vain.
    EXPECT_TRUE(store.entities(QStringLiteral("..")).empty());
}

TEST_F(LibraryStoreTest, CopiesMovesAndDeletesInsideTheLibraries)
{
    ASSERT_TRUE(store.copy_entity(QStringLiteral("cars"), QStringLiteral("truck.mof"), QStringLiteral("boats")).ok());
    EXPECT_EQ(read(root + QStringLiteral("/boats/truck.mof")), "truck");
    EXPECT_TRUE(store.has_entity(QStringLiteral("cars"), QStringLiteral("truck.mof")));

    // The source changes after the copy, so the content found in "boats" afterwards tells whether
    // the move replaced the older file of the same name.
    ASSERT_TRUE(write(root + QStringLiteral("/cars/truck.mof"), "truck 2"));
    ASSERT_TRUE(store.move_entity(QStringLiteral("cars"), QStringLiteral("truck.mof"), QStringLiteral("boats")).ok());
    EXPECT_EQ(read(root + QStringLiteral("/boats/truck.mof")), "truck 2");
    EXPECT_FALSE(store.has_entity(QStringLiteral("cars"), QStringLiteral("truck.mof")));

    ASSERT_TRUE(store.remove_entity(QStringLiteral("boats"), QStringLiteral("truck.mof")).ok());
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/boats/truck.mof")));

    // "cars" still holds bus.mof at this point, so this also covers removing a library that is not
    // empty.
    ASSERT_TRUE(store.remove_library(QStringLiteral("cars")).ok());
    EXPECT_EQ(store.libraries(), QStringList{QStringLiteral("boats")});
    ASSERT_TRUE(store.remove_library(QStringLiteral("boats")).ok());
    EXPECT_TRUE(store.libraries().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/outside.mof")));
}

TEST_F(LibraryStoreTest, TheXmlFormAndItsPicturesFollowTheEntityFile)
{
    // The companions are found by the entity's base name: truck.mof goes with truck.xml and the
    // folder images_truck.
    ASSERT_TRUE(write(root + QStringLiteral("/cars/truck.xml"), "<xml/>"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/cars/images_truck")));
    ASSERT_TRUE(write(root + QStringLiteral("/cars/images_truck/truck.bmp"), "BM"));
    // A symbolic link among the pictures, pointing to a file outside the libraries. The move must
    // neither carry it along nor touch what it points to.
    ASSERT_TRUE(
        QFile::link(dir.path() + QStringLiteral("/outside.mof"), root + QStringLiteral("/cars/images_truck/link.bmp")));
    ASSERT_TRUE(store.move_entity(QStringLiteral("cars"), QStringLiteral("truck.mof"), QStringLiteral("boats")).ok());
    EXPECT_EQ(read(root + QStringLiteral("/boats/truck.xml")), "<xml/>");
    EXPECT_EQ(read(root + QStringLiteral("/boats/images_truck/truck.bmp")), "BM");
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/boats/images_truck/link.bmp")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/cars/truck.xml")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/cars/images_truck")));
    // Clearing the source folder removed the link itself and left its target unchanged.
    EXPECT_EQ(read(dir.path() + QStringLiteral("/outside.mof")), "outside");
}

TEST_F(LibraryStoreTest, RefusesNamesThatLeaveActiveLibraries)
{
    const QString outside = dir.path() + QStringLiteral("/outside.mof");
    // The name "linked" has no separator or dots, so a check of the name alone would accept it.
    // The store has to notice that the folder is a link leading out of the root.
    ASSERT_TRUE(QFile::link(dir.path(), root + QStringLiteral("/linked")));
    // The rows put the bad part in the source library, the file name or the target library. They
    // also cover a wrong extension, a copy onto its own library and a control character in the
    // name.
    const struct {
        QString from, file, to;
    } cases[] = {
        {QStringLiteral("cars"), QStringLiteral("../outside.mof"), QStringLiteral("boats")},
        {QStringLiteral(".."), QStringLiteral("outside.mof"), QStringLiteral("boats")},
        {QStringLiteral("cars"), QStringLiteral("truck.mof"), QStringLiteral("..")},
        {QStringLiteral("cars"), QStringLiteral("truck.mof"), QStringLiteral("../..")},
        {QStringLiteral("linked"), QStringLiteral("outside.mof"), QStringLiteral("boats")},
        {QStringLiteral("cars"), QStringLiteral("truck.mof"), QStringLiteral("linked")},
        {QStringLiteral("cars"), QStringLiteral("truck.txt"), QStringLiteral("boats")},
        {QStringLiteral("cars"), QStringLiteral("truck.mof"), QStringLiteral("cars")},
        {QStringLiteral("cars"), QStringLiteral("bus\n.mof"), QStringLiteral("boats")},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(store.copy_entity(c.from, c.file, c.to).ok()) << c.from.toStdString() << c.file.toStdString();
        EXPECT_FALSE(store.move_entity(c.from, c.file, c.to).ok());
    }
    // "." would name the library folder itself, and "truck" lacks the extension although truck.mof
    // exists: no extension is added when removing.
    for (const QString& file : {QStringLiteral("../outside.mof"), QStringLiteral("."), QStringLiteral("truck")})
        EXPECT_FALSE(store.remove_entity(QStringLiteral("cars"), file).ok());
    EXPECT_FALSE(store.remove_entity(QStringLiteral("linked"), QStringLiteral("outside.mof")).ok());
    EXPECT_FALSE(store.remove_library(QStringLiteral("..")).ok());
    EXPECT_FALSE(store.remove_library(QStringLiteral("linked")).ok());
    EXPECT_FALSE(store.libraries().contains(QStringLiteral("linked")));
    EXPECT_EQ(read(outside), "outside");
    EXPECT_TRUE(store.has_entity(QStringLiteral("cars"), QStringLiteral("truck.mof")));
    // entity_path checks the name but not that the file exists: "van" gets a path with .mof
    // appended, while "../x" gets no value.
    EXPECT_FALSE(store.entity_path(QStringLiteral("cars"), QStringLiteral("../x")).has_value());
    EXPECT_EQ(
        *store.entity_path(QStringLiteral("cars"), QStringLiteral("van")), root + QStringLiteral("/cars/van.mof"));
}

// The disk fills during the copy: first the entity file itself, then a
// picture of its images folder after the file went through. A file size
// limit binds the superuser too, unlike permissions.
TEST_F(LibraryStoreTest, AFailedCopyKeepsTheSourceOfAMove)
{
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/cars/images_truck")));
    // The sizes are chosen around the limits below: the entity file has 5 bytes, this picture 64.
    ASSERT_TRUE(write(root + QStringLiteral("/cars/images_truck/truck.bmp"), QByteArray(64, 'p')));
    const struct {
        rlim_t limit;
        // With a limit of 1 the 5 bytes of truck.mof already fail. With 16 they fit and the
        // 64-byte picture fails. The order matters, because the second row leaves truck.mof in
        // "boats", where the first row expects none.
        bool file_copied;
    } cases[] = {{1, false}, {16, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        tessary::Status moved;
        {
            // The inner block ends the limit right after the move, so the checks below and the
            // test's own output run without it. The status is declared outside to outlive the
            // block.
            const FileSizeLimit limit(c.limit);
            moved = store.move_entity(QStringLiteral("cars"), QStringLiteral("truck.mof"), QStringLiteral("boats"));
        }
        EXPECT_FALSE(moved.ok());
        // The source must be complete in both rows, even when the entity file had already been
        // copied: nothing is deleted until everything has arrived.
        EXPECT_EQ(read(root + QStringLiteral("/cars/truck.mof")), "truck");
        EXPECT_EQ(read(root + QStringLiteral("/cars/images_truck/truck.bmp")), QByteArray(64, 'p'));
        EXPECT_EQ(QFileInfo::exists(root + QStringLiteral("/boats/truck.mof")), c.file_copied);
        // The picture that did not fit leaves no truncated file under its final name.
        EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/boats/images_truck/truck.bmp")));
    }
}

TEST_F(LibraryStoreTest, AVanishedLibraryIsReported)
{
    // The folder is deleted behind the store's back, so the store cannot rely on having created it
    // earlier. Copying into it fails and listing it gives nothing.
    ASSERT_TRUE(QDir(root + QStringLiteral("/boats")).removeRecursively());
    EXPECT_FALSE(store.copy_entity(QStringLiteral("cars"), QStringLiteral("truck.mof"), QStringLiteral("boats")).ok());
    EXPECT_TRUE(store.entities(QStringLiteral("boats")).empty());
}

} // namespace
} // namespace formwright
