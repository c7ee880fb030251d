/*
 * Manages library folders and their entity files directly on disk; the object keeps only the root
 * path and the observer, so each call sees the folders as they are at that moment. Names go
 * through library_folder and entity_file, which refuse unsafe ones and return a full path to work
 * on. An entity has up to three parts, the .mof file, an .xml file and an images_ folder, and
 * copying and removing start with the .mof. The observer is told within the same call, after the
 * disk has changed.
 */
#include "editor/core/library_store.h"

#include "editor/core/attribute_checks.h"
#include "entities/safe_names.h"
#include "platform/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace formwright {

using tessary::ErrorCode;
using tessary::Expected;
using tessary::Status;

namespace {

// Bounds the memory one read may take, since a copy reads each file whole.
constexpr qint64 max_entity_file_size = 256LL * 1024 * 1024;

bool is_entity_file_name(const QString& name)
{
    // A bare ".mof" is refused, so cutting four characters in xml_name and images_name leaves a
    // stem. Case is ignored: "TRUCK.MOF" counts too.
    return is_safe_file_name(name) && name.endsWith(QLatin1String(".mof"), Qt::CaseInsensitive) && name.size() > 4;
}

// The XML form and its picture folder follow their entity file.
QString xml_name(const QString& file_name)
{
    return file_name.left(file_name.size() - 4) + QStringLiteral(".xml");
}

QString images_name(const QString& file_name)
{
    // Only the last extension goes: "truck.v2.mof" gives "images_truck.v2", apart from the
    // "images_truck" of "truck.mof".
    return QStringLiteral("images_") + file_name.left(file_name.size() - 4);
}

Status refused(const QString& what)
{
    return Status::error(ErrorCode::Refused, QStringLiteral("The name is not accepted: %1").arg(what));
}

} // namespace

LibraryStore::LibraryStore(QString root)
    : root_(std::move(root))
{
}

QStringList LibraryStore::libraries() const
{
    QStringList names = QDir(root_).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    // A folder whose name library_folder would refuse is left out rather than offered and then
    // rejected.
    names.erase(std::remove_if(names.begin(), names.end(), [](const QString& n) { return !is_safe_file_name(n); }),
        names.end());
    return names;
}

std::vector<LibraryEntity> LibraryStore::entities(const QString& library) const
{
    std::vector<LibraryEntity> list;
    const auto folder = library_folder(library);
    if (!folder)
        return list;
    const QStringList files
        = QDir(*folder).entryList({QStringLiteral("*.mof")}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QString& file : files)
        if (is_entity_file_name(file))
            list.push_back({file.section(QLatin1Char('.'), 0, 0), file});
    return list;
}

bool LibraryStore::has_entity(const QString& library, const QString& file_name) const
{
    const auto path = entity_file(library, file_name);
    return path && QFileInfo(*path).isFile();
}

Expected<QString> LibraryStore::library_folder(const QString& library) const
{
    // The name is checked before a path is built from it, and the path again against the root.
    // Existence comes last, so a bad name gives Refused and a good one without a folder NotFound.
    if (!is_safe_file_name(library))
        return refused(library);
    const auto path = confined_path(root_, library);
    if (!path)
        return refused(library);
    if (!QFileInfo(*path).isDir())
        return Status::error(ErrorCode::NotFound, QStringLiteral("No library %1").arg(library));
    return *path;
}

// Says where the file belongs, not that it exists: copy_entity needs this for a target not yet
// written, and a missing source shows only later.
Expected<QString> LibraryStore::entity_file(const QString& library, const QString& file_name) const
{
    if (!is_entity_file_name(file_name))
        return refused(file_name);
    const auto folder = library_folder(library);
    if (!folder)
        return folder.status();
    const auto path = confined_path(*folder, file_name);
    if (!path)
        return refused(file_name);
    return *path;
}

Expected<QString> LibraryStore::entity_path(const QString& library, const QString& entity_name) const
{
    if (!is_valid_entity_name(entity_name))
        return refused(entity_name);
    return entity_file(library, entity_name + QStringLiteral(".mof"));
}

int LibraryStore::create_library(const QString& name)
{
    if (!is_valid_entity_name(name) || !is_safe_file_name(name))
        return keys::invalid_name;
    if (!QDir().mkpath(root_))
        return 188;
    const auto path = confined_path(root_, name);
    if (!path)
        return keys::invalid_name;
    // Libraries are told apart without letter case: Windows data knows no other.
    const QStringList existing = QDir(root_).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The list finds "Trucks" when "trucks" is asked for, even on a file system that tells case
    // apart; exists also catches a plain file of that name.
    if (existing.contains(name, Qt::CaseInsensitive) || QFileInfo::exists(*path))
        return 184;
    if (!QDir().mkdir(*path))
        return 188;
    notify(LibraryChange::library_added, name);
    return 0;
}

Status LibraryStore::copy_entity(const QString& from, const QString& file_name, const QString& to) const
{
    const auto source = entity_file(from, file_name);
    if (!source)
        return source.status();
    const auto target = entity_file(to, file_name);
    if (!target)
        return target.status();
    // Stops a copy onto itself, and with it a move that would delete the only file.
    // canonicalFilePath is empty for a file not there yet, so a new target differs from an
    // existing source.
    if (QFileInfo(*source).canonicalFilePath() == QFileInfo(*target).canonicalFilePath())
        return Status::error(ErrorCode::Refused, QStringLiteral("Source and destination are the same library."));
    const auto bytes = tessary::read_whole_file(*source, max_entity_file_size);
    if (!bytes)
        return bytes.status();
    if (Status written = tessary::write_file_atomically(*target, *bytes); !written)
        return written;
    // The entity file is already in place at this point, so the observer is told even when a
    // companion fails; the caller gets that failure as the result.
    Status companions = copy_companions(*source, *target, file_name);
    notify(LibraryChange::entities_changed, to);
    return companions;
}

Status LibraryStore::copy_companions(const QString& source, const QString& target, const QString& file_name) const
{
    const QString from_folder = QFileInfo(source).absolutePath();
    const QString to_folder = QFileInfo(target).absolutePath();
    const auto xml_from = confined_path(from_folder, xml_name(file_name));
    const auto xml_to = confined_path(to_folder, xml_name(file_name));
    if (xml_from && xml_to && QFileInfo(*xml_from).isFile()) {
        const auto bytes = tessary::read_whole_file(*xml_from, max_entity_file_size);
        if (!bytes)
            return bytes.status();
        if (Status written = tessary::write_file_atomically(*xml_to, *bytes); !written)
            return written;
    }
    const auto images_from = confined_path(from_folder, images_name(file_name));
    const auto images_to = confined_path(to_folder, images_name(file_name));
    if (!images_from || !images_to || !QFileInfo(*images_from).isDir())
        return {};
    if (!QDir().mkpath(*images_to))
        return Status::error(ErrorCode::WriteFailed, QStringLiteral("Could not create %1").arg(*images_to));
    const QStringList pictures = QDir(*images_from).entryList(QDir::Files | QDir::NoSymLinks);
    // The first failure ends the copy and leaves the pictures already written where they are.
    for (const QString& picture : pictures) {
        const auto from = confined_path(*images_from, picture);
        const auto to = confined_path(*images_to, picture);
        if (!from || !to)
            continue;
        const auto bytes = tessary::read_whole_file(*from, max_entity_file_size);
        if (!bytes)
            return bytes.status();
        if (Status written = tessary::write_file_atomically(*to, *bytes); !written)
            return written;
    }
    return {};
}

Status LibraryStore::move_entity(const QString& from, const QString& file_name, const QString& to) const
{
    // copy_entity also fails when a companion could not be copied, and the source then stays
    // whole. After such a failure the entity file may be in both libraries.
    if (Status copied = copy_entity(from, file_name, to); !copied)
        return copied;
    return remove_entity(from, file_name);
}

Status LibraryStore::remove_entity(const QString& library, const QString& file_name) const
{
    const auto path = entity_file(library, file_name);
    if (!path)
        return path.status();
    // Only this deletion decides the result. When the .mof cannot be deleted its companions are
    // still untouched; once it is gone they are removed as far as possible.
    if (!QFile::remove(*path))
        return Status::error(ErrorCode::WriteFailed, QStringLiteral("Could not delete %1").arg(*path));
    const QString folder = QFileInfo(*path).absolutePath();
    if (const auto xml = confined_path(folder, xml_name(file_name)); xml && QFileInfo(*xml).isFile())
        QFile::remove(*xml);
    // removeRecursively does not follow symbolic links out of the folder.
    if (const auto images = confined_path(folder, images_name(file_name)); images && QFileInfo(*images).isDir())
        QDir(*images).removeRecursively();
    notify(LibraryChange::entities_changed, library);
    return {};
}

Status LibraryStore::remove_library(const QString& library) const
{
    const auto folder = library_folder(library);
    if (!folder)
        return folder.status();
    // removeRecursively does not follow symbolic links out of the folder.
    if (!QDir(*folder).removeRecursively())
        return Status::error(ErrorCode::WriteFailed, QStringLiteral("Could not delete the library %1").arg(library));
    notify(LibraryChange::library_removed, library);
    return {};
}

void LibraryStore::notify(LibraryChange change, const QString& library) const
{
    if (observer_)
        observer_(change, library);
}

} // namespace formwright
