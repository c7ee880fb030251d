// The data tree is made and removed only strictly inside the data folder.

#include "platform/ini_file.h"
#include "school/folder_tree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessary {
namespace {

// FolderTree is run on a real temporary folder that holds a data root and, beside it, a folder
// that must stay untouched. A SchoolRegister read from INI text says which folders make() has to
// create. tree_of() lists what is really on disk, so a change outside the root shows up even when
// the returned status looks right.
QStringList tree_of(const QString& folder)
{
    QStringList out;
    // Without the FollowSymlinks flag a link to a folder is listed but not entered, so files
    // behind it do not appear under the root.
    QDirIterator it(
        folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    // QDirIterator promises no order, and the lists are compared element by element.
    out.sort();
    return out;
}

class FolderTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The root has to exist beforehand, because make() answers NotFound for a missing root
        // instead of creating it.
        ASSERT_TRUE(QDir().mkpath(root()));
        ASSERT_TRUE(QDir().mkpath(outside()));
    }
    QString root() const { return dir.filePath(QStringLiteral("data")); }
    QString outside() const { return dir.filePath(QStringLiteral("outside")); }

    QTemporaryDir dir;
};

TEST_F(FolderTreeTest, MakesClassUserAndSubjectFolders)
{
    const SchoolRegister reg = SchoolRegister::read(
        IniFile::from_bytes("[USER_CLASSES]\nUSER_CLASSES_NUM=1\nb=\n[b]\nu2=\n[SUBJECTS]\nSUBJECTS_NUM=1\nsub0=S\n"));
    const FolderTree tree(root());
    ASSERT_TRUE(tree.make(reg).ok());
    EXPECT_EQ(tree_of(root()), (QStringList{"b", "b/S", "b/u2", "b/u2/S"}));
    EXPECT_EQ(tree.user_folder(QStringLiteral("b"), QStringLiteral("u2")), root() + QStringLiteral("/b/u2/"));
    // The filter keeps any path containing the word, so a folder made inside the outside folder
    // would be a second entry.
    EXPECT_EQ(tree_of(dir.path()).filter(QStringLiteral("outside")), QStringList{"outside"});
}

TEST_F(FolderTreeTest, HostileNamesGiveNoPaths)
{
    const FolderTree tree(root());
    for (const char* name : {"..", "../outside", "a/b", "", " x"}) {
        EXPECT_TRUE(tree.class_folder(QString::fromUtf8(name)).isEmpty()) << name;
        // The class name is good here, which shows that the user part is checked by itself.
        EXPECT_TRUE(tree.user_folder(QStringLiteral("b"), QString::fromUtf8(name)).isEmpty()) << name;
    }
}

TEST_F(FolderTreeTest, RemovesOnlyStrictlyInside)
{
    const FolderTree tree(root());
    QFile(outside() + QStringLiteral("/keep.txt")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QDir().mkpath(root() + QStringLiteral("/c/u")));
    // A class folder that is a link to a folder outside.
    ASSERT_TRUE(QFile::link(outside(), root() + QStringLiteral("/linked")));
    // Taken once keep.txt exists, so that a removal reaching through the link would change the
    // list.
    const QStringList outside_before = tree_of(outside());

    EXPECT_FALSE(tree.remove(root()).ok());
    EXPECT_FALSE(tree.remove(root() + QStringLiteral("/")).ok());
    // The path begins with the root but resolves to its parent: /c/.. is the root, and one more ..
    // leaves it.
    EXPECT_FALSE(tree.remove(root() + QStringLiteral("/c/../..")).ok());
    EXPECT_FALSE(tree.remove(outside()).ok());
    EXPECT_FALSE(tree.remove(root() + QStringLiteral("/linked")).ok());
    EXPECT_FALSE(tree.remove(QStringLiteral("/")).ok());
    EXPECT_FALSE(tree.remove(QString()).ok());
    EXPECT_EQ(tree_of(outside()), outside_before);

    EXPECT_TRUE(tree.remove(root() + QStringLiteral("/c/u")).ok());
    // Removing u leaves its empty parent c in place.
    EXPECT_EQ(tree_of(root()), (QStringList{"c", "linked"}));
}

TEST_F(FolderTreeTest, NeverMakesFoldersThroughALinkOrWithoutTheRoot)
{
    ASSERT_TRUE(QFile::link(outside(), root() + QStringLiteral("/c")));
    const SchoolRegister reg = SchoolRegister::read(
        IniFile::from_bytes("[USER_CLASSES]\nUSER_CLASSES_NUM=1\nc=\n[c]\nu=\n[SUBJECTS]\nSUBJECTS_NUM=1\nsub0=S\n"));
    EXPECT_FALSE(FolderTree(root()).make(reg).ok());
    EXPECT_TRUE(tree_of(outside()).isEmpty());

    const QString missing = dir.filePath(QStringLiteral("missing"));
    EXPECT_EQ(FolderTree(missing).make(reg).code(), ErrorCode::NotFound);
    EXPECT_FALSE(QDir(missing).exists());
}

TEST(FolderTreeRoots, TheFileSystemRootAndHomeAreNeverDataFolders)
{
    // /tmp does lie below /, so the refusal comes from the root itself. Only is_inside is asked,
    // since these are real folders.
    EXPECT_FALSE(FolderTree(QStringLiteral("/")).is_inside(QStringLiteral("/tmp")));
    EXPECT_FALSE(FolderTree(QDir::homePath()).is_inside(QDir::homePath() + QStringLiteral("/x")));
}

} // namespace
} // namespace tessary
