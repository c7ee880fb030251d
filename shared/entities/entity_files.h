#pragma once
// Saving and reading an entity: the entity file (".mof", a compound file
// with the stream "Objects") and its XML form (".xml" with the pictures in the
// folder "images_<name>" beside it). Both go through MofDocument, so the two
// forms cannot drift apart.

#include "entities/entity.h"
#include "entities/mof_document.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QRandomGenerator;

namespace formwright {

// Texts the editor shows for failures of the entity files.
namespace entity_file_messages {
inline const QString cannot_create = QStringLiteral("Failed to create the RootStorage! - Σφάλμα δημιουργίας αρχείου!");
inline const QString cannot_open = QStringLiteral("Failed to OPEN the RootStorage!");
inline const QString cannot_open_stream = QStringLiteral("Failed to OPEN the Stream FPXPropStrm!");
inline const QString not_accepted = QStringLiteral("Μη αποδεκτό αρχείο.");
inline const QString old_version = QStringLiteral("Η οντότητα είναι από προηγούμενη έκδοση");
inline const QString id_out_of_sequence = QStringLiteral("Error read file...");
inline const QString read_errors = QStringLiteral("Υπήρξαν σφάλματα κατά την ανάγνωση του αρχείου.");
inline const QString interface_not_supported = QStringLiteral("Interface not supported.");
} // namespace entity_file_messages

// Reads the bytes of a picture file; nullopt when it cannot be read.
using PictureLoader = std::function<std::optional<QByteArray>(const QString& path)>;
PictureLoader file_picture_loader();

// Places a picture named in a file: returns the path the entity will use, or
// nullopt when the name or the write is refused (the file counts as damaged).
using PictureStore = std::function<std::optional<QString>(const QString& name, const QByteArray& bytes)>;

// The record of `entity`, with the pictures read through `load`. The
// combinations are rebuilt from the attributes first, so the record always
// matches them. nullopt (with `error`) when a picture cannot be read or the
// entity has too many combinations.
std::optional<MofDocument> document_from_entity(const Entity& entity, const PictureLoader& load, QString* error);

struct EntityRead {
    std::optional<Entity> entity; // set on success only
    QString message; // the failure the editor shows
    QStringList warnings; // shown, reading went on
    QString detail; // for the log
};

// The entity of a record; every picture goes through `store`, and every
// combination gets its own entity state (colours from `random`).
EntityRead entity_from_document(const MofDocument& document, const PictureStore& store, QRandomGenerator& random);

// A store that writes the pictures into `folder` (created when missing),
// giving a second picture of the same name but other contents a new name.
PictureStore extracting_picture_store(const QString& folder);

struct EntityWrite {
    bool ok = false;
    QString message;
    QString detail;
};

// Writes the entity file; an existing file is replaced only on success.
EntityWrite write_entity_file(
    const Entity& entity, const QString& path, const PictureLoader& load = file_picture_loader());

// Reads an entity file, or the XML form when the path ends in ".xml". The
// pictures of an entity file are taken out into `temp_root`/GUID.
EntityRead read_entity_file(const QString& path, const QString& temp_root, QRandomGenerator& random);

// The picture folder of an XML form: "images_" + its base name, beside it.
QString xml_picture_folder(const QString& xml_path);

// XML form. The writer fills the picture folder; the reader takes pictures
// only from inside it.
QByteArray xml_from_document(const MofDocument& document);
struct XmlParse {
    std::optional<MofDocument> document;
    MofProblem problem = MofProblem::None;
    QString message;
    QString detail;
};
// `load_picture` gives the bytes of a picture named in the form (may return
// nullopt; the record then holds no bytes).
XmlParse document_from_xml(
    const QByteArray& xml, const std::function<std::optional<QByteArray>(const QString&)>& load_picture = {});
EntityWrite write_entity_xml(
    const Entity& entity, const QString& path, const PictureLoader& load = file_picture_loader());
EntityRead read_entity_xml(const QString& path, QRandomGenerator& random);

} // namespace formwright
