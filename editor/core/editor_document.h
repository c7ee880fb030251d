#pragma once
// The one entity open in the editor, its file and library, the modified
// flag, and the undo stack: every edit is a command that keeps the entity
// before and after it, so undo and redo restore exactly what was there.

#include "entities/entity.h"
#include "platform/status.h"

#include <QObject>
#include <QString>
#include <QUndoStack>

#include <functional>
#include <optional>

class QRandomGenerator;

namespace formwright {

class EditorDocument : public QObject {
    Q_OBJECT
public:
    explicit EditorDocument(QObject* parent = nullptr);

    bool has_entity() const { return entity_.has_value(); }
    // Null when no entity is open.
    const Entity* entity() const;
    const QString& file_path() const { return file_path_; }
    const QString& library_name() const { return library_name_; }
    bool is_modified() const { return modified_; }
    // Whether the entity differs from what was last opened or saved: undoing
    // back to that point makes it equal again.
    bool has_unsaved_changes() const { return entity_.has_value() && !undo_stack_.isClean(); }
    QUndoStack& undo_stack() { return undo_stack_; }

    // A new entity of `kind`; the previous one is dropped (callers ask first).
    void new_entity(EntityKind kind, const QString& attribute_label);
    void close();
    // Reads an entity file; on failure the open entity stays and the message is returned.
    tessary::Status open(const QString& path, const QString& temp_root, QRandomGenerator& random);

    // Applies `change` to a copy of the entity; a non-zero result is a
    // refusal key and nothing changes. `marks_modified` for the edits that
    // change what models rely on (name, attributes, states).
    using Change = std::function<int(Entity&)>;
    // Edits with the same `merge_id` that follow each other (typing a
    // name) become one undo step.
    int edit(const QString& text, const Change& change, bool marks_modified, int merge_id = -1);

    // Writes `base` + ".mof" and `base` + ".xml" (`base` without extension);
    // the file path becomes the ".mof" on success.
    tessary::Status save(const QString& base, const QString& library);
    // Writes the same two files elsewhere, leaving the entity's own file,
    // library and saved state as they were (the trial's copy).
    tessary::Status write_copy(const QString& base) const;
    void set_modified(bool modified);
    void set_guid(const QString& guid);

    // Used by the undo commands.
    void restore(const Entity& entity, bool modified);

signals:
    void changed();
    void file_changed();

private:
    std::optional<Entity> entity_;
    QString file_path_;
    QString library_name_;
    bool modified_ = false;
    QUndoStack undo_stack_;
};

// Cuts the extension off a path when its file name has one.
QString without_extension(const QString& path);

} // namespace formwright
