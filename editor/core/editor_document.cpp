/*
 * Holds the open entity and passes edits through an undo stack of whole-entity snapshots. edit()
 * changes a copy and pushes it; the push runs redo(), which stores the copy through restore().
 * Creating, opening and closing clear the stack, then emit file_changed before changed. A save
 * marks the current stack position as clean, which is what has_unsaved_changes() compares against.
 */
#include "editor/core/editor_document.h"

#include "entities/entity_files.h"

#include <QDir>
#include <QFileInfo>
#include <QUndoCommand>

namespace formwright {

using tessary::ErrorCode;
using tessary::Status;

namespace {

// Keeps full copies, so no edit needs an inverse of its own. The reference to the document holds
// because the document owns the stack that owns the commands.
class SnapshotCommand : public QUndoCommand {
public:
    SnapshotCommand(EditorDocument& document, const QString& text, Entity before, bool modified_before, Entity after,
        bool modified_after, int merge_id)
        : QUndoCommand(text)
        , document_(document)
        , before_(std::move(before))
        , after_(std::move(after))
        , modified_before_(modified_before)
        , modified_after_(modified_after)
        , merge_id_(merge_id)
    {
    }

    int id() const override { return merge_id_; }
    // Qt calls this only when both ids are equal and not -1; the cast relies on each command with
    // such an id being a SnapshotCommand.
    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* next = static_cast<const SnapshotCommand*>(other);
        // before_ stays as it is: typing "a", "ab", "abc" under one merge id leaves the state
        // before "a" and the state after "abc", so one undo removes the whole word.
        after_ = next->after_;
        modified_after_ = next->modified_after_;
        return true;
    }

    void undo() override { document_.restore(before_, modified_before_); }
    void redo() override { document_.restore(after_, modified_after_); }

private:
    EditorDocument& document_;
    Entity before_;
    Entity after_;
    bool modified_before_;
    bool modified_after_;
    int merge_id_;
};

} // namespace

EditorDocument::EditorDocument(QObject* parent)
    : QObject(parent)
{
}

const Entity* EditorDocument::entity() const
{
    return entity_ ? &*entity_ : nullptr;
}

void EditorDocument::new_entity(EntityKind kind, const QString& attribute_label)
{
    // Old commands hold snapshots of the previous entity, and an undo would bring it back under
    // the new file. An emptied stack also counts as clean.
    undo_stack_.clear();
    switch (kind) {
    case EntityKind::Plain:
        entity_ = Entity::new_plain();
        break;
    case EntityKind::Simple:
        entity_ = Entity::new_simple(attribute_label);
        break;
    case EntityKind::Logical:
        entity_ = Entity::new_logical(attribute_label);
        break;
    }
    file_path_.clear();
    library_name_.clear();
    modified_ = false;
    emit file_changed();
    emit changed();
}

void EditorDocument::close()
{
    undo_stack_.clear();
    entity_.reset();
    file_path_.clear();
    library_name_.clear();
    modified_ = false;
    emit file_changed();
    emit changed();
}

Status EditorDocument::open(const QString& path, const QString& temp_root, QRandomGenerator& random)
{
    // The file is read in full before any member changes, which is why a failure leaves the open
    // entity, its path and its undo history alone.
    EntityRead read = read_entity_file(path, temp_root, random);
    if (!read.entity)
        return Status::error(
            ErrorCode::BadFormat, read.message.isEmpty() ? entity_file_messages::not_accepted : read.message);
    undo_stack_.clear();
    entity_ = std::move(*read.entity);
    file_path_ = QFileInfo(path).absoluteFilePath();
    // The library is the name of the containing folder: "/data/Trucks/a.mof" gives "Trucks".
    library_name_ = QFileInfo(file_path_).absoluteDir().dirName();
    modified_ = false;
    emit file_changed();
    emit changed();
    return {};
}

int EditorDocument::edit(const QString& text, const Change& change, bool marks_modified, int merge_id)
{
    if (!entity_)
        return 0;
    // The change works on a copy, so one that refuses halfway through is simply discarded.
    Entity after = *entity_;
    if (const int refusal = change(after); refusal != 0)
        return refusal;
    // push() calls redo() at once, which sets entity_ and emits changed; assigning here as well
    // would be redundant. An edit that does not mark the entity modified leaves an earlier mark
    // standing.
    undo_stack_.push(
        new SnapshotCommand(*this, text, *entity_, modified_, std::move(after), modified_ || marks_modified, merge_id));
    return 0;
}

void EditorDocument::restore(const Entity& entity, bool modified)
{
    entity_ = entity;
    modified_ = modified;
    emit changed();
}

void EditorDocument::set_modified(bool modified)
{
    modified_ = modified;
}

void EditorDocument::set_guid(const QString& guid)
{
    if (entity_)
        entity_->guid = guid;
}

Status EditorDocument::save(const QString& base, const QString& library)
{
    if (!entity_)
        return Status::error(ErrorCode::NotFound, QStringLiteral("No entity is open."));
    const QString mof = base + QStringLiteral(".mof");
    const EntityWrite written = write_entity_file(*entity_, mof);
    if (!written.ok)
        return Status::error(ErrorCode::WriteFailed, written.message);
    // The ".mof" alone decides whether the entity counts as saved: when only the XML fails, path,
    // library and clean state are still updated and the error is returned afterwards.
    const EntityWrite xml = write_entity_xml(*entity_, base + QStringLiteral(".xml"));
    file_path_ = mof;
    library_name_ = library;
    modified_ = false;
    undo_stack_.setClean();
    emit file_changed();
    if (!xml.ok)
        return Status::error(ErrorCode::WriteFailed, xml.message);
    return {};
}

Status EditorDocument::write_copy(const QString& base) const
{
    if (!entity_)
        return Status::error(ErrorCode::NotFound, QStringLiteral("No entity is open."));
    // Stops at the first failure, so the XML is not tried when the ".mof" could not be written.
    if (const EntityWrite written = write_entity_file(*entity_, base + QStringLiteral(".mof")); !written.ok)
        return Status::error(ErrorCode::WriteFailed, written.message);
    if (const EntityWrite xml = write_entity_xml(*entity_, base + QStringLiteral(".xml")); !xml.ok)
        return Status::error(ErrorCode::WriteFailed, xml.message);
    return {};
}

QString without_extension(const QString& path)
{
    // Only the file name is searched for a dot, so "lib.d/truck" is returned whole. The cut is at
    // the last dot: "truck.v2.mof" loses four characters and becomes "truck.v2".
    const QFileInfo info(path);
    if (!info.fileName().contains(QLatin1Char('.')))
        return path;
    return path.left(path.size() - info.suffix().size() - 1);
}

} // namespace formwright
