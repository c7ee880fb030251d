// The editor's document: edits as undoable commands, saving and reopening.

#include "editor/core/attribute_checks.h"
#include "editor/core/editor_document.h"
#include "entities/entity_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace formwright {
namespace {

// Follows an EditorDocument through edits, undo, saving and reopening. An edit is a function that
// changes the Entity and returns 0 to accept or a key to refuse; accepted ones become commands on
// the undo stack, which also decides the modified flag. Saving writes the files, takes over the
// path and clears the flag, while a failed save or open must leave the document as it was. The
// tests that touch files do so in a temporary folder.
TEST(EditorDocument, EditsUndoAndRedoExactly)
{
    EditorDocument document;
    document.new_entity(EntityKind::Simple, QStringLiteral("Attr"));
    EXPECT_FALSE(document.is_modified());
    int changes = 0;
    // Connected after new_entity, so the count covers only the edits, undos and redo that follow.
    QObject::connect(&document, &EditorDocument::changed, [&] { ++changes; });

    // The function turns the EditResult into a key: 0 keeps the change, and 144 would refuse it if
    // the split failed.
    EXPECT_EQ(document.edit(
                  QStringLiteral("split"),
                  [](Entity& e) { return e.attributes[0].split_state(0) == EditResult::Done ? 0 : 144; }, true),
        0);
    EXPECT_EQ(document.entity()->attributes[0].states.size(), 2u);
    EXPECT_TRUE(document.is_modified());
    EXPECT_EQ(document.edit(
                  QStringLiteral("name"),
                  [](Entity& e) {
                      e.description = QStringLiteral("d");
                      return 0;
                  },
                  false),
        0);

    // A refused edit leaves no command and no change.
    EXPECT_EQ(document.edit(
                  QStringLiteral("bad"),
                  [](Entity& e) {
                      // The name is changed before the refusal is returned, so the test proves
                      // that a half-done change does not reach the document.
                      e.name = QStringLiteral("x");
                      return 142;
                  },
                  true),
        142);
    // Only the split and the description count; the refused edit must not add a third command that
    // would undo nothing.
    EXPECT_EQ(document.undo_stack().count(), 2);
    EXPECT_TRUE(document.entity()->name.isEmpty());

    document.undo_stack().undo();
    document.undo_stack().undo();
    EXPECT_EQ(document.entity()->attributes[0].states.size(), 1u);
    EXPECT_TRUE(document.entity()->description.isEmpty());
    // Two undos lead back to the state right after new_entity, which counts as unmodified; the
    // redo below sets the flag again.
    EXPECT_FALSE(document.is_modified());
    document.undo_stack().redo();
    EXPECT_EQ(document.entity()->attributes[0].states.size(), 2u);
    EXPECT_TRUE(document.is_modified());
    // Two edits, two undos and one redo make five changes. The lower bound leaves room for extra
    // signals.
    EXPECT_GE(changes, 5);
}

TEST(EditorDocument, SavesBothFormsAndReadsThemBack)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("icon.bmp"));
    // The entity holds only a path to its picture, so a real image file has to be on disk when the
    // document is saved.
    QImage image(8, 8, QImage::Format_RGB888);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture, "BMP"));

    EditorDocument document;
    document.new_entity(EntityKind::Logical, QStringLiteral("Attr"));
    document.edit(
        QStringLiteral("name"),
        [&](Entity& e) {
            e.name = QStringLiteral("Sky");
            e.picture_path = picture;
            e.attributes[0].name = QStringLiteral("cover");
            e.attributes[0].states[0].name = QStringLiteral("clear");
            return 0;
        },
        true);
    const QString base = dir.filePath(QStringLiteral("Sky"));
    // The name is passed without an extension; the document adds .mof for the path it remembers
    // and writes an .xml file beside it.
    ASSERT_TRUE(document.save(base, QStringLiteral("Weather")).ok());
    EXPECT_EQ(document.file_path(), base + QStringLiteral(".mof"));
    EXPECT_FALSE(document.is_modified());
    EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral(".xml")));

    // The editor and the sample-library generator share one writer: same entity, same bytes.
    const QString generated = dir.filePath(QStringLiteral("generated.mof"));
    ASSERT_TRUE(write_entity_file(*document.entity(), generated).ok);
    QFile saved_file(base + QStringLiteral(".mof"));
    QFile generated_file(generated);
    ASSERT_TRUE(saved_file.open(QIODevice::ReadOnly) && generated_file.open(QIODevice::ReadOnly));
    // The comparison is byte for byte, so anything that varies between two writes, such as a time
    // stamp, would fail here.
    EXPECT_EQ(saved_file.readAll(), generated_file.readAll());

    EditorDocument reopened;
    // The fixed seed makes each run draw the same random numbers.
    QRandomGenerator random(1);
    ASSERT_TRUE(reopened.open(base + QStringLiteral(".mof"), dir.filePath(QStringLiteral("tmp")), random).ok());
    EXPECT_EQ(reopened.entity()->name, QStringLiteral("Sky"));
    EXPECT_EQ(reopened.entity()->attributes[0].states[0].name, QStringLiteral("clear"));
    // The library name comes from the folder the file lies in, not from the "Weather" given to
    // save.
    EXPECT_EQ(reopened.library_name(), QFileInfo(dir.path()).fileName());

    // A damaged file leaves the open entity as it was.
    QFile damaged(dir.filePath(QStringLiteral("bad.mof")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a compound file");
    damaged.close();
    // The failure must show before anything is replaced: both the entity and the file path have to
    // remain those of Sky.
    EXPECT_FALSE(reopened.open(damaged.fileName(), dir.filePath(QStringLiteral("tmp")), random).ok());
    EXPECT_EQ(reopened.entity()->name, QStringLiteral("Sky"));
    EXPECT_EQ(reopened.file_path(), base + QStringLiteral(".mof"));
}

TEST(EditorDocument, AFailedSaveKeepsTheModifiedFlag)
{
    EditorDocument document;
    document.new_entity(EntityKind::Plain, QStringLiteral("Attr"));
    document.edit(
        QStringLiteral("name"),
        [](Entity& e) {
            e.name = QStringLiteral("x");
            return 0;
        },
        true);
    // The folder does not exist, so the write fails. The document must then keep its flag and must
    // not adopt the path, or the user could close it believing the work was stored.
    EXPECT_FALSE(document.save(QStringLiteral("/nonexistent-folder/x"), QStringLiteral("lib")).ok());
    EXPECT_TRUE(document.is_modified());
    EXPECT_TRUE(document.file_path().isEmpty());
}

TEST(EditorDocument, WithoutExtensionCutsOnlyTheFileNamesSuffix)
{
    // The folder has a dot as well. Cutting the second path at its last dot would give "/a", so
    // the search must stop at the last slash.
    EXPECT_EQ(without_extension(QStringLiteral("/a.b/truck.mof")), QStringLiteral("/a.b/truck"));
    EXPECT_EQ(without_extension(QStringLiteral("/a.b/truck")), QStringLiteral("/a.b/truck"));
}

} // namespace
} // namespace formwright
