#pragma once
// The entity libraries: the folders of ActiveLibraries and the entity files
// in them. Every name is one plain component and every path it makes stays
// inside ActiveLibraries; every write goes through a temporary file.

#include "platform/status.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace formwright {

struct LibraryEntity {
    QString name; // shown: the file name cut at its first "."
    QString file_name; // the real file name ("truck.v2.mof")
};

enum class LibraryChange { entities_changed, library_removed, library_added };

class LibraryStore {
public:
    // Told after every change a library window elsewhere must show: a move
    // tells the destination, then the source.
    using Observer = std::function<void(LibraryChange, const QString& library)>;

    // `root` is the ActiveLibraries folder (created by create_library when missing).
    explicit LibraryStore(QString root);

    const QString& root() const { return root_; }
    void set_observer(Observer observer) { observer_ = std::move(observer); }
    // Library folders, sorted by name.
    QStringList libraries() const;
    // The entity files of a library, sorted by name; empty for a bad name.
    std::vector<LibraryEntity> entities(const QString& library) const;
    bool has_entity(const QString& library, const QString& file_name) const;

    // The folder of an existing library.
    tessary::Expected<QString> library_folder(const QString& library) const;
    // Where an entity called `entity_name` is saved in `library` (".mof").
    tessary::Expected<QString> entity_path(const QString& library, const QString& entity_name) const;

    // Text key of the refusal (130 bad name, 184 exists, 188 not created), 0 when made.
    int create_library(const QString& name);
    // Copies the entity file, replacing one of the same name; its XML form
    // and picture folder, when present, go along.
    tessary::Status copy_entity(const QString& from, const QString& file_name, const QString& to) const;
    // Copies, then deletes the source only when the copy was written.
    tessary::Status move_entity(const QString& from, const QString& file_name, const QString& to) const;
    tessary::Status remove_entity(const QString& library, const QString& file_name) const;
    tessary::Status remove_library(const QString& library) const;

private:
    tessary::Expected<QString> entity_file(const QString& library, const QString& file_name) const;
    tessary::Status copy_companions(const QString& source, const QString& target, const QString& file_name) const;

    void notify(LibraryChange change, const QString& library) const;

    QString root_;
    Observer observer_;
};

} // namespace formwright
